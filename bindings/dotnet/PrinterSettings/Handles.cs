// The C interface's handles, each owned by a SafeHandle that releases it
// once, on Dispose or, failing that, when the runtime collects it. One kind
// per C type, so that an import takes only its own kind; each names just its
// release function.
using System;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    internal abstract class LibraryHandle : SafeHandle
    {
        protected LibraryHandle() : base(IntPtr.Zero, true) { }
        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }
        protected abstract void Release(IntPtr owned);
        protected override bool ReleaseHandle()
        {
            Release(handle);
            return true;
        }
    }

    internal sealed class PrinterHandle : LibraryHandle
    {
        private PrinterHandle() { }
        protected override void Release(IntPtr owned) { Native.ps_close(owned); }
    }

    internal sealed class EditHandle : LibraryHandle
    {
        private EditHandle() { }
        protected override void Release(IntPtr owned) { Native.ps_edit_free(owned); }
    }

    internal sealed class SnapshotHandle : LibraryHandle
    {
        private SnapshotHandle() { }
        protected override void Release(IntPtr owned) { Native.ps_snapshot_free(owned); }
    }
}
