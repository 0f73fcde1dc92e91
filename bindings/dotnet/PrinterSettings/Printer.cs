// A printer's settings by name: each get reads its store, each set is one
// transaction (read, change, store, announce) before it returns. For many
// DEVMODE settings at once, BeginEdit(); for a consistent read, Snapshot().
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    public sealed class Printer : SettingsWriter
    {
        private readonly PrinterHandle handle;

        // The printer's name, as opened.
        public string Name { get; private set; }

        [StructLayout(LayoutKind.Sequential)]
        internal struct Entry
        {
            [MarshalAs(UnmanagedType.ByValArray, SizeConst = 768)]
            public byte[] name;
            public int isDefault;
        }

        // Opens the printer of that name: NoSuchPrinterException when it
        // cannot be opened.
        public Printer(string name)
            : this(Open(Utf8.Encode(name, "printer name"), "printer '" + name + "'"), name) { }

        // Opens the current user's default printer: NoSuchPrinterException
        // when there is none.
        public Printer() : this(Open(null, "the default printer"), DefaultName()) { }

        private Printer(PrinterHandle handle, string name) : base(handle, "printer '" + name + "'")
        {
            this.handle = handle;
            Name = name;
        }

        // A null name opens the default printer.
        private static PrinterHandle Open(byte[] name, string what)
        {
            PrinterHandle opened;
            Error.Check(Native.ps_open(name, out opened), what);
            return opened;
        }

        // The machine's printers (local ones and connections), in the
        // spooler's order.
        public static IReadOnlyList<string> Names()
        {
            Entry[] entries = new Entry[0];
            UIntPtr count;
            int status;
            while ((status = Native.ps_list_printers(entries, new UIntPtr((uint)entries.Length),
                                                     out count)) == Native.BufferTooSmall)
                entries = new Entry[count.ToUInt64()];
            Error.Check(status, "printers");
            var names = new List<string>();
            for (ulong i = 0; i < count.ToUInt64(); ++i) names.Add(Utf8.Decode(entries[i].name));
            return names;
        }

        // The current user's default printer's name, or null when there is
        // none.
        public static string DefaultName()
        {
            byte[] buffer = null;
            UIntPtr needed;
            for (;;)
            {
                int size = buffer == null ? 0 : buffer.Length;
                int status = Native.ps_default_printer(buffer, new UIntPtr((uint)size), out needed);
                if (status == Native.Ok) return Utf8.Decode(buffer);
                if (status == Native.NoSuchPrinter) return null;
                // The default may have changed between the size query and the read.
                if (status != Native.BufferTooSmall || needed.ToUInt64() <= (ulong)size)
                    Error.Check(status, "the default printer");
                buffer = new byte[needed.ToUInt64()];
            }
        }

        internal override int GetInt(byte[] s, out int v) { return Native.ps_get_int(handle, s, out v); }
        internal override int GetBool(byte[] s, out int v) { return Native.ps_get_bool(handle, s, out v); }
        internal override int GetText(byte[] s, byte[] b, UIntPtr size, out UIntPtr needed)
        {
            return Native.ps_get_text(handle, s, b, size, out needed);
        }
        internal override int SetInt(byte[] s, int v) { return Native.ps_set_int(handle, s, v); }
        internal override int SetBool(byte[] s, int v) { return Native.ps_set_bool(handle, s, v); }
        internal override int SetText(byte[] s, byte[] v) { return Native.ps_set_text(handle, s, v); }
        internal override int QueryPrivateRecord(out int held)
        {
            using (Snapshot snapshot = Snapshot()) return snapshot.QueryPrivateRecord(out held);
        }

        // One read of the DEVMODE, many settings set on that copy, one
        // commit. Dispose the edit when done, committed or not.
        public Edit BeginEdit()
        {
            EnsureOpen();
            EditHandle edit;
            Error.Check(Native.ps_edit_begin(handle, out edit), What);
            return new Edit(edit, "edit");
        }

        // Every DEVMODE-kept setting from one read of the DEVMODE.
        public Snapshot Snapshot()
        {
            EnsureOpen();
            SnapshotHandle snapshot;
            Error.Check(Native.ps_snapshot_take(handle, out snapshot), What);
            return new Snapshot(snapshot, "snapshot");
        }

        // Stores the printer's own default DEVMODE as the user's (every
        // DEVMODE setting back to its default; registry-kept ones stay): true
        // when that changed the user's settings, false when they already
        // were the default. NotApplicableException where the platform keeps
        // no default apart from the user's.
        public bool Reset()
        {
            EnsureOpen();
            int changed;
            Error.Check(Native.ps_reset(handle, out changed), What);
            return changed != 0;
        }

        // The built-in papers, the custom ones and the custom-size paper.
        public IReadOnlyList<Paper> Papers()
        {
            EnsureOpen();
            UIntPtr count;
            Paper.Record[] records = new Paper.Record[0];
            int status;
            while ((status = Native.ps_list_papers(handle, records, new UIntPtr((uint)records.Length),
                                                   out count)) == Native.BufferTooSmall)
                records = new Paper.Record[count.ToUInt64()];
            Error.Check(status, What);
            var papers = new List<Paper>();
            for (ulong i = 0; i < count.ToUInt64(); ++i) papers.Add(new Paper(records[i]));
            return papers;
        }

        // Creates the custom paper, or resizes the one of that name, in
        // tenths of a millimetre; returns its id.
        public int AddPaper(string name, int width, int height)
        {
            int id;
            Error.Check(Native.ps_add_paper(handle, Key(name), width, height, out id), name);
            return id;
        }

        public void DeletePaper(string name)
        {
            Error.Check(Native.ps_delete_paper(handle, Key(name)), name);
        }

        public override string ToString() { return "Printer('" + Name + "')"; }
    }
}
