// One paper of a printer's catalogue.
using System.Runtime.InteropServices;

namespace PrinterSettings
{
    public sealed class Paper
    {
        [StructLayout(LayoutKind.Sequential)]
        internal struct Record
        {
            public int id;
            public int width;
            public int height;
            [MarshalAs(UnmanagedType.ByValArray, SizeConst = 96)]
            public byte[] name;
        }

        // What page-size takes.
        public int Id { get; private set; }
        // Tenths of a millimetre, as a DEVMODE holds them.
        public int Width { get; private set; }
        public int Height { get; private set; }
        public string Name { get; private set; }

        internal Paper(Record r)
        {
            Id = r.id;
            Width = r.width;
            Height = r.height;
            Name = Utf8.Decode(r.name);
        }

        public override string ToString() { return Id + " (" + Name + ")"; }
    }
}
