// An edit: one read of the printer's DEVMODE, many settings set on that
// copy, and one Commit() that stores what the edit set. Registry-kept
// settings are refused (NotInDevModeException). Dispose it when done,
// committed or not: an edit disposed without Commit() stores nothing.
// JobDevMode() gives a print job its own settings without storing them;
// Edit.FromBytes edits DEVMODE bytes with no printer, ToBytes() gives them.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    public sealed class Edit : SettingsWriter
    {
        private readonly EditHandle handle;

        internal Edit(EditHandle handle, string what) : base(handle, what) { this.handle = handle; }

        // An edit over a copy of DEVMODE bytes (a job's, one saved or
        // exported), with no printer: NotADevModeException when they hold
        // none. ToBytes() gives them changed; no driver merges them and
        // Commit() stores nothing (NotStoredException). With no printer's
        // catalogue a paper is selected by id, or a built-in one by name.
        public static Edit FromBytes(byte[] devMode)
        {
            return new Edit(DevModeBytes.Open<EditHandle>(devMode, Native.ps_devmode_edit_begin),
                            "edit of " + DevModeBytes.What);
        }


        internal override int GetInt(byte[] s, out int v) { return Native.ps_edit_get_int(handle, s, out v); }
        internal override int GetBool(byte[] s, out int v) { return Native.ps_edit_get_bool(handle, s, out v); }
        internal override int GetText(byte[] s, byte[] b, UIntPtr size, out UIntPtr needed)
        {
            return Native.ps_edit_get_text(handle, s, b, size, out needed);
        }
        internal override int SetInt(byte[] s, int v) { return Native.ps_edit_set_int(handle, s, v); }
        internal override int SetBool(byte[] s, int v) { return Native.ps_edit_set_bool(handle, s, v); }
        internal override int SetText(byte[] s, byte[] v) { return Native.ps_edit_set_text(handle, s, v); }
        internal override int QueryPrivateRecord(out int held)
        {
            return Native.ps_edit_has_private_record(handle, out held);
        }

        // One driver merge, one store, one announcement of what the edit set;
        // NotStoredException with nothing stored (the changes are kept, so it
        // may be committed again).
        public void Commit()
        {
            EnsureOpen();
            Error.Check(Native.ps_edit_commit(handle), "commit");
        }

        // The DEVMODE of one print job with the edit's settings: what the
        // edit set over a fresh read of the user's DEVMODE, merged by the
        // driver as Commit() would, but neither stored nor announced. The
        // bytes (public part and driver-extra) are a DEVMODEA for CreateDC,
        // ResetDC or DocumentProperties; each call merges anew.
        public byte[] JobDevMode()
        {
            EnsureOpen();
            return DevModeBytes.Read((byte[] b, UIntPtr size, out UIntPtr needed) =>
                                         Native.ps_edit_job_devmode(handle, b, size, out needed),
                                     "job DEVMODE");
        }

        // The DEVMODE the edit holds with its changes made: as many bytes as
        // FromBytes was given (for an edit of a printer, the copy it read).
        // No driver has merged or validated them.
        public byte[] ToBytes()
        {
            EnsureOpen();
            return DevModeBytes.Read((byte[] b, UIntPtr size, out UIntPtr needed) =>
                                         Native.ps_devmode_edit_bytes(handle, b, size, out needed),
                                     DevModeBytes.What);
        }

        // The settings the edit set whose value the driver's merge changed at
        // the last Commit().
        public IReadOnlyList<string> DriverChanged()
        {
            EnsureOpen();
            var names = new List<string>();
            uint count = Native.ps_edit_changed_count(handle);
            for (uint i = 0; i < count; ++i)
                names.Add(Utf8.FromPointer(Native.ps_edit_changed_name(handle, i)));
            return names;
        }
    }
}
