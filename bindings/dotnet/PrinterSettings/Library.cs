// The loaded library itself.
using System;

namespace PrinterSettings
{
    public static class Library
    {
        // The loaded library's version, "major.minor.patch".
        public static string Version
        {
            get
            {
                int major, minor, patch;
                return Utf8.FromPointer(Native.ps_version(out major, out minor, out patch));
            }
        }

        // The same as numbers.
        public static Version VersionNumber
        {
            get
            {
                int major, minor, patch;
                Native.ps_version(out major, out minor, out patch);
                return new Version(major, minor, patch);
            }
        }
    }
}
