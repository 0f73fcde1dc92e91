// The library's list of settings, read once per process: each setting's
// name, type, store, range, clamp, text capacity and named values.
using System;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    public enum SettingType { Integer = 0, Boolean = 1, Enumeration = 2, Text = 3, Paper = 4 }

    public enum SettingStore { DevMode = 0, PrivateRecord = 1, Registry = 2 }

    public enum TextUnits { None = 0, Utf16 = 1, AnsiBytes = 2 }

    public sealed class Setting
    {
        [StructLayout(LayoutKind.Sequential)]
        private struct Info
        {
            public IntPtr name;
            public IntPtr description;
            public int type;
            public int store;
            public int minimum;
            public int maximum;
            public int clamps;
            public int clampMinimum;
            public int clampMaximum;
            public uint textCapacity;
            public int textUnits;
            public IntPtr values;
            public uint valueCount;
            public int secret;
            public int writable;
        }

        [StructLayout(LayoutKind.Sequential)]
        private struct NamedValue
        {
            public IntPtr name;
            public int value;
        }

        // Kebab-case, stable.
        public string Name { get; private set; }
        public string Description { get; private set; }
        public SettingType Type { get; private set; }
        public SettingStore Store { get; private set; }
        // The numbers a setter takes (booleans 0..1; papers their ids).
        public int Minimum { get; private set; }
        public int Maximum { get; private set; }
        // A value of the range is stored clamped to ClampMinimum..ClampMaximum.
        public bool Clamps { get; private set; }
        public int ClampMinimum { get; private set; }
        public int ClampMaximum { get; private set; }
        // Text: the field's size, terminator included, in TextUnits.
        public int TextCapacity { get; private set; }
        public TextUnits TextUnits { get; private set; }
        // Enumeration: the named values, in the library's order.
        public IReadOnlyList<KeyValuePair<string, int>> Values { get; private set; }
        // A password: show it masked.
        public bool Secret { get; private set; }
        public bool Writable { get; private set; }
        // Kept in the DEVMODE, so an edit or a snapshot holds it.
        public bool InDevMode { get { return Store != SettingStore.Registry; } }

        private static readonly IReadOnlyList<Setting> all = Read();
        private static readonly Dictionary<string, Setting> byName = Index(all);

        // Every setting, in the library's order.
        public static IReadOnlyList<Setting> All { get { return all; } }

        // The setting of that name, or null.
        public static Setting Find(string name)
        {
            Setting s;
            return name != null && byName.TryGetValue(name, out s) ? s : null;
        }

        // The setting of that name; NoSuchSettingException otherwise.
        internal static Setting Get(string name)
        {
            Setting s = Find(name);
            if (s == null) throw Error.For(Native.NoSuchSetting, Error.Fallback(Native.NoSuchSetting, name));
            return s;
        }

        public override string ToString() { return Name; }

        private static IReadOnlyList<Setting> Read()
        {
            var list = new List<Setting>();
            uint count = Native.ps_schema_count();
            for (uint i = 0; i < count; ++i)
            {
                var info = (Info)Marshal.PtrToStructure(Native.ps_schema_entry(i), typeof(Info));
                var values = new List<KeyValuePair<string, int>>();
                int size = Marshal.SizeOf(typeof(NamedValue));
                for (int v = 0; v < info.valueCount; ++v)
                {
                    var named = (NamedValue)Marshal.PtrToStructure(
                        new IntPtr(info.values.ToInt64() + v * size), typeof(NamedValue));
                    values.Add(new KeyValuePair<string, int>(Utf8.FromPointer(named.name),
                                                             named.value));
                }
                list.Add(new Setting {
                    Name = Utf8.FromPointer(info.name),
                    Description = Utf8.FromPointer(info.description),
                    Type = (SettingType)info.type,
                    Store = (SettingStore)info.store,
                    Minimum = info.minimum,
                    Maximum = info.maximum,
                    Clamps = info.clamps != 0,
                    ClampMinimum = info.clampMinimum,
                    ClampMaximum = info.clampMaximum,
                    TextCapacity = (int)info.textCapacity,
                    TextUnits = (TextUnits)info.textUnits,
                    Values = new ReadOnlyCollection<KeyValuePair<string, int>>(values),
                    Secret = info.secret != 0,
                    Writable = info.writable != 0,
                });
            }
            return new ReadOnlyCollection<Setting>(list);
        }

        private static Dictionary<string, Setting> Index(IReadOnlyList<Setting> settings)
        {
            var index = new Dictionary<string, Setting>(StringComparer.Ordinal);
            foreach (Setting s in settings) index[s.Name] = s;
            return index;
        }
    }
}
