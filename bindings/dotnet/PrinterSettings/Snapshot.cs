// Every DEVMODE-kept setting answered from one read of the DEVMODE.
// Registry-kept settings are refused (NotInDevModeException).
using System;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    public sealed class Snapshot : SettingsReader
    {
        private readonly SnapshotHandle handle;

        internal Snapshot(SnapshotHandle handle) { this.handle = handle; }

        internal override SafeHandle Handle { get { return handle; } }
        internal override string What { get { return "snapshot"; } }

        internal override int GetInt(byte[] s, out int v) { return Native.ps_snapshot_get_int(handle, s, out v); }
        internal override int GetBool(byte[] s, out int v) { return Native.ps_snapshot_get_bool(handle, s, out v); }
        internal override int GetText(byte[] s, byte[] b, UIntPtr size, out UIntPtr needed)
        {
            return Native.ps_snapshot_get_text(handle, s, b, size, out needed);
        }
    }
}
