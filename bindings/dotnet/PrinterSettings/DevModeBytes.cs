// DEVMODE bytes into the library (a snapshot or an edit over a copy of
// them) and out of it, by the C interface's size query: ask for the count,
// then read into a buffer of that size (again if the count grew in between).
using System;

namespace PrinterSettings
{
    internal static class DevModeBytes
    {
        // What a snapshot or an edit made over given bytes is called.
        internal const string What = "DEVMODE bytes";

        internal delegate int Opener<T>(byte[] bytes, UIntPtr size, out T handle);

        // A handle over a copy of the bytes, or the status's exception
        // (NotADevModeException for bytes that hold no DEVMODE).
        internal static T Open<T>(byte[] devMode, Opener<T> open)
        {
            if (devMode == null) throw new ArgumentNullException("devMode");
            T handle;
            Error.Check(open(devMode, new UIntPtr((uint)devMode.Length), out handle), What);
            return handle;
        }

        internal delegate int Query(byte[] buffer, UIntPtr size, out UIntPtr needed);

        internal static byte[] Read(Query query, string what)
        {
            byte[] buffer = null;
            UIntPtr needed;
            for (;;)
            {
                int size = buffer == null ? 0 : buffer.Length;
                int status = query(buffer, new UIntPtr((uint)size), out needed);
                if (status == Native.Ok)
                {
                    if ((ulong)size == needed.ToUInt64()) return buffer;
                    var exact = new byte[needed.ToUInt64()];
                    Array.Copy(buffer, exact, exact.Length);
                    return exact;
                }
                if (status != Native.BufferTooSmall || needed.ToUInt64() <= (ulong)size)
                    Error.Check(status, what);
                buffer = new byte[needed.ToUInt64()];
            }
        }
    }
}
