// The C interface's functions as the runtime calls them: every text goes
// across as NUL-terminated UTF-8 bytes, every handle as a SafeHandle, and on
// 32-bit Windows the convention is the header's PS_CALL, __stdcall (ignored
// where the platform has one convention).
using System;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    internal static class Native
    {
        // printersettings.dll on Windows; libprintersettings.so elsewhere.
        internal const string Library = "printersettings";
        private const CallingConvention Call = CallingConvention.StdCall;

        internal const int Ok = 0;
        internal const int NoSuchPrinter = 1;
        internal const int NoSuchSetting = 2;
        internal const int BufferTooSmall = 7;

        [DllImport(Library, CallingConvention = Call)]
        internal static extern IntPtr ps_error_text(int status);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern IntPtr ps_last_error_message();
        [DllImport(Library, CallingConvention = Call)]
        internal static extern IntPtr ps_version(out int major, out int minor, out int patch);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern uint ps_schema_count();
        [DllImport(Library, CallingConvention = Call)]
        internal static extern IntPtr ps_schema_entry(uint index);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_list_printers([Out] Printer.Entry[] printers, UIntPtr capacity,
                                                    out UIntPtr count);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_default_printer(byte[] buffer, UIntPtr size, out UIntPtr needed);
        // A null name opens the default printer.
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_open(byte[] name, out PrinterHandle printer);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern void ps_close(IntPtr printer);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_reset(PrinterHandle printer, out int changed);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_get_int(PrinterHandle printer, byte[] setting, out int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_set_int(PrinterHandle printer, byte[] setting, int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_get_bool(PrinterHandle printer, byte[] setting, out int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_set_bool(PrinterHandle printer, byte[] setting, int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_get_text(PrinterHandle printer, byte[] setting, byte[] buffer,
                                               UIntPtr size, out UIntPtr needed);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_set_text(PrinterHandle printer, byte[] setting, byte[] value);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_list_papers(PrinterHandle printer, [Out] Paper.Record[] papers,
                                                  UIntPtr capacity, out UIntPtr count);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_add_paper(PrinterHandle printer, byte[] name, int width,
                                                int height, out int id);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_delete_paper(PrinterHandle printer, byte[] name);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_begin(PrinterHandle printer, out EditHandle edit);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_get_int(EditHandle edit, byte[] setting, out int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_set_int(EditHandle edit, byte[] setting, int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_get_bool(EditHandle edit, byte[] setting, out int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_set_bool(EditHandle edit, byte[] setting, int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_get_text(EditHandle edit, byte[] setting, byte[] buffer,
                                                    UIntPtr size, out UIntPtr needed);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_set_text(EditHandle edit, byte[] setting, byte[] value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_commit(EditHandle edit);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern uint ps_edit_changed_count(EditHandle edit);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern IntPtr ps_edit_changed_name(EditHandle edit, uint index);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_job_devmode(EditHandle edit, byte[] buffer, UIntPtr size,
                                                       out UIntPtr needed);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern void ps_edit_free(IntPtr edit);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_edit_has_private_record(EditHandle edit, out int held);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_snapshot_take(PrinterHandle printer, out SnapshotHandle snapshot);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_snapshot_get_int(SnapshotHandle snapshot, byte[] setting,
                                                       out int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_snapshot_get_bool(SnapshotHandle snapshot, byte[] setting,
                                                        out int value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_snapshot_get_text(SnapshotHandle snapshot, byte[] setting,
                                                        byte[] buffer, UIntPtr size,
                                                        out UIntPtr needed);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern void ps_snapshot_free(IntPtr snapshot);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_snapshot_has_private_record(SnapshotHandle snapshot,
                                                                  out int held);

        // DEVMODE bytes with no printer: the library copies exactly `size` of them.
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_snapshot_from_devmode(byte[] bytes, UIntPtr size,
                                                            out SnapshotHandle snapshot);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_devmode_edit_begin(byte[] bytes, UIntPtr size,
                                                         out EditHandle edit);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int ps_devmode_edit_bytes(EditHandle edit, byte[] buffer, UIntPtr size,
                                                         out UIntPtr needed);
    }
}
