// Every DEVMODE-kept setting answered from one read of the DEVMODE, or from
// DEVMODE bytes a host hands in. Registry-kept settings are refused
// (NotInDevModeException).
using System;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    public sealed class Snapshot : SettingsReader
    {
        private readonly SnapshotHandle handle;

        internal Snapshot(SnapshotHandle handle, string what) : base(handle, what) { this.handle = handle; }

        // The settings a copy of DEVMODE bytes holds (a job's, one saved or
        // exported), with no printer: NotADevModeException when they hold
        // none. With no printer's catalogue, "page-size" names a built-in
        // paper, or gives another paper's id in decimal.
        public static Snapshot FromBytes(byte[] devMode)
        {
            SnapshotHandle snapshot =
                DevModeBytes.Open<SnapshotHandle>(devMode, Native.ps_snapshot_from_devmode);
            return new Snapshot(snapshot, "snapshot of " + DevModeBytes.What);
        }


        internal override int GetInt(byte[] s, out int v) { return Native.ps_snapshot_get_int(handle, s, out v); }
        internal override int GetBool(byte[] s, out int v) { return Native.ps_snapshot_get_bool(handle, s, out v); }
        internal override int GetText(byte[] s, byte[] b, UIntPtr size, out UIntPtr needed)
        {
            return Native.ps_snapshot_get_text(handle, s, b, size, out needed);
        }
        internal override int QueryPrivateRecord(out int held)
        {
            return Native.ps_snapshot_has_private_record(handle, out held);
        }
    }
}
