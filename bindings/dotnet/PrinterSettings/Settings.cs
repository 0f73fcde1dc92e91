// What a printer, an edit and a snapshot share: settings by name, through
// typed getters and setters or an indexer that gives each setting's own
// type (int, bool, or string: a text, an enumeration's name, a paper's
// name). The C calls differ per kind of handle; everything above them is
// here once.
using System;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    public abstract class SettingsReader : IDisposable
    {
        internal delegate int NumberGetter(byte[] setting, out int value);
        internal delegate int TextGetter(byte[] setting, byte[] buffer, UIntPtr size,
                                         out UIntPtr needed);

        // The C handle, released by Dispose().
        internal readonly SafeHandle Handle;
        // "printer 'Fax Out'", "edit", "snapshot of DEVMODE bytes": for the
        // message of a use after Dispose.
        internal readonly string What;

        internal SettingsReader(SafeHandle handle, string what)
        {
            Handle = handle;
            What = what;
        }
        internal abstract int GetInt(byte[] setting, out int value);
        internal abstract int GetBool(byte[] setting, out int value);
        internal abstract int GetText(byte[] setting, byte[] buffer, UIntPtr size,
                                      out UIntPtr needed);
        internal abstract int QueryPrivateRecord(out int held);

        // The number of an integer, boolean (0 or 1), enumeration or paper.
        public int GetInt(string setting)
        {
            int value;
            Error.Check(GetInt(Key(setting), out value), setting);
            return value;
        }

        public bool GetBool(string setting)
        {
            int value;
            Error.Check(GetBool(Key(setting), out value), setting);
            return value != 0;
        }

        // A text, an enumeration's name, or a paper's name.
        public string GetText(string setting)
        {
            byte[] name = Key(setting);
            byte[] buffer = null;
            UIntPtr needed;
            for (;;)
            {
                int size = buffer == null ? 0 : buffer.Length;
                int status = GetText(name, buffer, new UIntPtr((uint)size), out needed);
                if (status == Native.Ok) return Utf8.Decode(buffer);
                // The text may have grown between the size query and the read.
                if (status != Native.BufferTooSmall || needed.ToUInt64() <= (ulong)size)
                    Error.Check(status, setting);
                buffer = new byte[needed.ToUInt64()];
            }
        }

        // Whether the DEVMODE holds the driver's private record; without it
        // the record's settings (SettingStore.PrivateRecord) throw
        // StoreUnreachableException. A printer answers from one read of its
        // DEVMODE.
        public bool HasPrivateRecord
        {
            get
            {
                EnsureOpen();
                int held;
                Error.Check(QueryPrivateRecord(out held), "private record");
                return held != 0;
            }
        }

        // The setting in its own type: int for an integer, bool for a flag,
        // string for a text, an enumeration (its value's name) and a paper
        // (its name).
        public object this[string setting]
        {
            get { return Get(setting); }
        }

        internal object Get(string setting)
        {
            switch (Setting.Get(setting).Type)
            {
                case SettingType.Integer: return GetInt(setting);
                case SettingType.Boolean: return GetBool(setting);
                default: return GetText(setting);
            }
        }

        // Releases the handle; a second call does nothing.
        public void Dispose()
        {
            Handle.Dispose();
        }

        internal void EnsureOpen()
        {
            if (Handle.IsClosed) throw new ObjectDisposedException(What, What + " is closed");
        }

        // A setting's (or paper's) name for the C call.
        internal byte[] Key(string name)
        {
            EnsureOpen();
            return Utf8.Encode(name, "name");
        }
    }

    public abstract class SettingsWriter : SettingsReader
    {
        internal SettingsWriter(SafeHandle handle, string what) : base(handle, what) { }

        internal abstract int SetInt(byte[] setting, int value);
        internal abstract int SetBool(byte[] setting, int value);
        internal abstract int SetText(byte[] setting, byte[] value);

        public void SetInt(string setting, int value)
        {
            Error.Check(SetInt(Key(setting), value), setting);
        }

        public void SetBool(string setting, bool value)
        {
            Error.Check(SetBool(Key(setting), value ? 1 : 0), setting);
        }

        // A text, an enumeration's value by name, or a paper by name.
        public void SetText(string setting, string value)
        {
            byte[] name = Key(setting);
            Error.Check(SetText(name, Utf8.Encode(value, setting)), setting);
        }

        // Reads as SettingsReader's does; takes an int, a bool or a string,
        // as the setting's type takes them (an enumeration and a paper take
        // a number or a name).
        public new object this[string setting]
        {
            get { return Get(setting); }
            set
            {
                if (value is bool) SetBool(setting, (bool)value);
                else if (value is int) SetInt(setting, (int)value);
                else if (value is string) SetText(setting, (string)value);
                else
                    throw new WrongTypeException(
                        setting + ": takes an int, a bool or a string, not " +
                        (value == null ? "null" : value.GetType().Name));
            }
        }
    }
}
