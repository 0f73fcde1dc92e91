// The C interface's handles, each owned by a SafeHandle that releases it
// once, on Dispose or, failing that, when the runtime collects it.
using System;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    internal sealed class PrinterHandle : SafeHandle
    {
        private PrinterHandle() : base(IntPtr.Zero, true) { }
        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }
        protected override bool ReleaseHandle()
        {
            Native.ps_close(handle);
            return true;
        }
    }

    internal sealed class EditHandle : SafeHandle
    {
        private EditHandle() : base(IntPtr.Zero, true) { }
        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }
        protected override bool ReleaseHandle()
        {
            Native.ps_edit_free(handle);
            return true;
        }
    }

    internal sealed class SnapshotHandle : SafeHandle
    {
        private SnapshotHandle() : base(IntPtr.Zero, true) { }
        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }
        protected override bool ReleaseHandle()
        {
            Native.ps_snapshot_free(handle);
            return true;
        }
    }
}
