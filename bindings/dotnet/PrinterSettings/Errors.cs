// One exception type per status of the C interface, all
// PrinterSettingsExceptions; each carries the call's own message (which
// setting, which value, which rule) as the library gave it.
using System;

namespace PrinterSettings
{
    public class PrinterSettingsException : Exception
    {
        // The C interface's status (PS_E_...).
        public int Status { get; private set; }

        public PrinterSettingsException(int status, string message) : base(message)
        {
            Status = status;
        }
    }

    public class NoSuchPrinterException : PrinterSettingsException
    {
        public NoSuchPrinterException(string message) : base(1, message) { }
    }
    public class NoSuchSettingException : PrinterSettingsException
    {
        public NoSuchSettingException(string message) : base(2, message) { }
    }
    public class WrongTypeException : PrinterSettingsException
    {
        public WrongTypeException(string message) : base(3, message) { }
    }
    public class OutOfRangeException : PrinterSettingsException
    {
        public OutOfRangeException(string message) : base(4, message) { }
    }
    public class NotStoredException : PrinterSettingsException
    {
        public NotStoredException(string message) : base(5, message) { }
    }
    public class StoreUnreachableException : PrinterSettingsException
    {
        public StoreUnreachableException(string message) : base(6, message) { }
    }
    public class BufferTooSmallException : PrinterSettingsException
    {
        public BufferTooSmallException(string message) : base(7, message) { }
    }
    public class NoMemoryException : PrinterSettingsException
    {
        public NoMemoryException(string message) : base(8, message) { }
    }
    public class NotRepresentableException : PrinterSettingsException
    {
        public NotRepresentableException(string message) : base(9, message) { }
    }
    public class InvalidArgumentException : PrinterSettingsException
    {
        public InvalidArgumentException(string message) : base(10, message) { }
    }
    public class ReadOnlyException : PrinterSettingsException
    {
        public ReadOnlyException(string message) : base(11, message) { }
    }
    public class NoSuchPaperException : PrinterSettingsException
    {
        public NoSuchPaperException(string message) : base(12, message) { }
    }
    public class NotApplicableException : PrinterSettingsException
    {
        public NotApplicableException(string message) : base(13, message) { }
    }
    public class NotInDevModeException : PrinterSettingsException
    {
        public NotInDevModeException(string message) : base(14, message) { }
    }
    // The bytes given are no DEVMODE: shorter than its public part, or than
    // its dmSize and dmDriverExtra claim.
    public class NotADevModeException : PrinterSettingsException
    {
        public NotADevModeException(string message) : base(15, message) { }
    }

    internal static class Error
    {
        // Throws the status's exception unless it is PS_OK. Called right
        // after the C call, on its thread: the message is that call's own
        // (which setting, which value, which rule); `what` names the setting,
        // paper or printer for a call that left none.
        internal static void Check(int status, string what)
        {
            if (status == Native.Ok) return;
            string message = Utf8.FromPointer(Native.ps_last_error_message());
            if (string.IsNullOrEmpty(message)) message = Fallback(status, what);
            throw For(status, message);
        }

        // What the status's sentence says of `what`, for a refusal the
        // binding makes itself.
        internal static string Fallback(int status, string what)
        {
            string text = Utf8.FromPointer(Native.ps_error_text(status));
            return string.IsNullOrEmpty(what) ? text : what + ": " + text;
        }

        internal static PrinterSettingsException For(int status, string message)
        {
            switch (status)
            {
                case 1: return new NoSuchPrinterException(message);
                case 2: return new NoSuchSettingException(message);
                case 3: return new WrongTypeException(message);
                case 4: return new OutOfRangeException(message);
                case 5: return new NotStoredException(message);
                case 6: return new StoreUnreachableException(message);
                case 7: return new BufferTooSmallException(message);
                case 8: return new NoMemoryException(message);
                case 9: return new NotRepresentableException(message);
                case 10: return new InvalidArgumentException(message);
                case 11: return new ReadOnlyException(message);
                case 12: return new NoSuchPaperException(message);
                case 13: return new NotApplicableException(message);
                case 14: return new NotInDevModeException(message);
                case 15: return new NotADevModeException(message);
                default: return new PrinterSettingsException(status, message);
            }
        }
    }
}
