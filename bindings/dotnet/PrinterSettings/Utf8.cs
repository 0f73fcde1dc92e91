// Text to and from the C interface: NUL-terminated UTF-8. A string that is
// not valid UTF-16 (a lone surrogate) has no UTF-8 form and is refused,
// never replaced.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace PrinterSettings
{
    internal static class Utf8
    {
        private static readonly UTF8Encoding Strict = new UTF8Encoding(false, true);

        // The text's bytes with a terminator; what names the text in the
        // error when it has no UTF-8 form.
        internal static byte[] Encode(string text, string what)
        {
            if (text == null) throw new ArgumentNullException(what);
            try
            {
                var bytes = new byte[Strict.GetByteCount(text) + 1];
                Strict.GetBytes(text, 0, text.Length, bytes, 0);
                return bytes;
            }
            catch (EncoderFallbackException)
            {
                throw new InvalidArgumentException(
                    what + ": the text holds a lone surrogate and has no UTF-8 form");
            }
        }

        // The text up to the first NUL of a buffer the library filled.
        internal static string Decode(byte[] buffer)
        {
            int length = Array.IndexOf(buffer, (byte)0);
            return Strict.GetString(buffer, 0, length < 0 ? buffer.Length : length);
        }

        // The library's own constant text at this address; null for null.
        internal static string FromPointer(IntPtr text)
        {
            if (text == IntPtr.Zero) return null;
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) ++length;
            var bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Strict.GetString(bytes);
        }
    }
}
