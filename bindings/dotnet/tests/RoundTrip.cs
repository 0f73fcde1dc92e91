// The .NET binding's test program, over the same table of settings as the C
// test program (tests/capi/capi_round_trip.c): every setting of the
// library's list set and read back by name through the indexer and the
// typed calls, then the errors a host meets first, edits and snapshots, and
// the use of a disposed object. Takes the printer's name as its argument
// ("Virtual Printer" by default). Prints what failed (never a value: two
// settings are passwords) and exits non-zero.
using System;
using System.Collections.Generic;
using System.Linq;
using PrinterSettings;

internal static class RoundTrip
{
    private static int failures;
    private static int checks;

    private static void Check(bool ok, string what, string name)
    {
        ++checks;
        if (ok) return;
        Console.WriteLine("failed: " + what + " (" + name + ")");
        ++failures;
    }

    // The call throws exactly T, whose message names the setting.
    private static void Throws<T>(Action call, string what, string name, string inMessage = null)
        where T : Exception
    {
        try
        {
            call();
            Check(false, what + ": no " + typeof(T).Name, name);
        }
        catch (T e)
        {
            Check(e.GetType() == typeof(T), what + ": " + e.GetType().Name + ", not " + typeof(T).Name,
                  name);
            Check(e.Message.Contains(inMessage ?? name),
                  what + ": the message names " + (inMessage ?? name) + ": " + e.Message, name);
        }
        catch (Exception e)
        {
            Check(false, what + ": " + e.GetType().Name + " (" + e.Message + "), not " + typeof(T).Name,
                  name);
        }
    }

    // Values where the first choice would be changed by a rule of another
    // setting: a compression that suits every depth.
    private static readonly Dictionary<string, string> Preferred = new Dictionary<string, string> {
        {"compression", "packbits"},
        {"color-depth", "256-grays"},
    };

    private static void RoundTripNumber(Printer p, Setting s)
    {
        int value = 123;
        if (value < s.ClampMinimum || value > s.ClampMaximum) value = s.ClampMinimum + 1;
        if (value > s.ClampMaximum) value = s.ClampMaximum;
        if (s.Name == "page-width" || s.Name == "page-height") p["page-size"] = 256;
        p[s.Name] = value;
        Check((int)p[s.Name] == value, "reads back through the indexer", s.Name);
        Check(p.GetInt(s.Name) == value, "reads back through GetInt", s.Name);
        if (s.Clamps && s.ClampMaximum < s.Maximum)
        {
            p.SetInt(s.Name, s.ClampMaximum + 1);
            Check(p.GetInt(s.Name) == s.ClampMaximum, "clamps", s.Name);
        }
        if (s.Maximum < int.MaxValue)
            Throws<OutOfRangeException>(() => p.SetInt(s.Name, s.Maximum + 1), "above range", s.Name);
    }

    private static void RoundTripBoolean(Printer p, Setting s)
    {
        foreach (bool want in new[] { true, false })
        {
            p[s.Name] = want;
            Check(p[s.Name] is bool && (bool)p[s.Name] == want, "reads back as a bool", s.Name);
            Check(p.GetInt(s.Name) == (want ? 1 : 0), "reads back as 0 or 1", s.Name);
        }
        Throws<WrongTypeException>(() => p[s.Name] = "true", "a text for a flag", s.Name);
    }

    private static void RoundTripEnumeration(Printer p, Setting s)
    {
        string name;
        if (!Preferred.TryGetValue(s.Name, out name)) name = s.Values[s.Values.Count > 1 ? 1 : 0].Key;
        int value = s.Values.First(v => v.Key == name).Value;
        p[s.Name] = name;
        Check(p.GetInt(s.Name) == value, "reads back as its number", s.Name);
        Check((string)p[s.Name] == name, "reads back as its name", s.Name);
        p[s.Name] = s.Values[0].Value;
        Check(p.GetText(s.Name) == s.Values[0].Key, "a number reads back as its name", s.Name);
        Throws<OutOfRangeException>(() => p[s.Name] = "no-such-value", "an unknown name", s.Name);
    }

    private static void RoundTripText(Printer p, Setting s)
    {
        string value = "t-" + s.Name;
        p[s.Name] = value;
        Check((string)p[s.Name] == value, "reads back", s.Name);
        // The longest text that fits, and one more character.
        string longest = new string('x', s.TextCapacity - 1);
        p.SetText(s.Name, longest);
        Throws<OutOfRangeException>(() => p.SetText(s.Name, longest + "x"), "one too long", s.Name);
        Check(p.GetText(s.Name) == longest, "too long a text stores nothing", s.Name);
        Throws<WrongTypeException>(() => p[s.Name] = 1, "a number for a text", s.Name);
        // Not a string of UTF-16: no UTF-8 form, refused, naming the setting.
        Throws<InvalidArgumentException>(() => p[s.Name] = "a\ud800b", "a lone surrogate", s.Name);
        Check(p.GetText(s.Name) == longest, "a refused text stores nothing", s.Name);
    }

    private static void RoundTripPaper(Printer p, Setting s)
    {
        IReadOnlyList<Paper> papers = p.Papers();
        if (papers.Count < 2)
        {
            Check(false, "at least two papers", s.Name);
            return;
        }
        p[s.Name] = papers[1].Name;
        Check(p.GetInt(s.Name) == papers[1].Id, "reads back as its id", s.Name);
        p[s.Name] = papers[0].Id;
        Check((string)p[s.Name] == papers[0].Name, "reads back as its name", s.Name);
        Throws<NoSuchPaperException>(() => p[s.Name] = "no such paper", "an unknown paper", s.Name);
        Throws<NoSuchPaperException>(() => p[s.Name] = 31999, "an unknown id", s.Name);
    }

    // An edit sets several settings on its copy and stores them with one
    // commit; one disposed without a commit stores nothing; a snapshot reads
    // what was stored.
    private static void EditAndSnapshot(Printer p)
    {
        using (Edit e = p.BeginEdit())
        {
            e["jpeg-quality"] = 77;
            e["jpeg-progressive"] = true;
            e["image-file-name"] = "edited";
            Check((int)e["jpeg-quality"] == 77, "the edit reads its own copy", "jpeg-quality");
            Throws<NotInDevModeException>(() => e["header-text"] = "x", "a registry setting",
                                          "header-text");
            Check(p.GetInt("jpeg-quality") != 77, "nothing stored before the commit", "jpeg-quality");
            e.Commit();
            Check(e.DriverChanged().Count == 0, "the driver changed nothing", "commit");
        }
        using (Edit e = p.BeginEdit()) e["jpeg-quality"] = 12;

        using (Snapshot snap = p.Snapshot())
        {
            Check((int)snap["jpeg-quality"] == 77, "the commit stored it; the disposed edit did not",
                  "jpeg-quality");
            Check(snap.GetBool("jpeg-progressive"), "stored by the same commit", "jpeg-progressive");
            Check((string)snap["image-file-name"] == "edited", "stored by the same commit",
                  "image-file-name");
            Throws<NotInDevModeException>(() => snap.GetText("header-text"), "a registry setting",
                                          "header-text");
        }
    }

    // DEVMODE's public part: dmSize and dmDriverExtra, 16 bits each.
    private const int SizesOffset = 36;

    // The public part alone, claiming no driver-extra bytes: no private record.
    private static byte[] WithoutPrivateRecord(byte[] devMode)
    {
        var bytes = new byte[BitConverter.ToUInt16(devMode, SizesOffset)];
        Array.Copy(devMode, bytes, bytes.Length);
        bytes[SizesOffset + 2] = 0;
        bytes[SizesOffset + 3] = 0;
        return bytes;
    }

    private static bool SameValues(SettingsReader a, SettingsReader b, IEnumerable<Setting> settings)
    {
        return settings.All(s => Equals(a[s.Name], b[s.Name]));
    }

    // Snapshots and edits over given DEVMODE bytes, with no printer: they read
    // as the printer's own snapshot, an edit gives the bytes back changed and
    // stores nothing, bytes that hold no DEVMODE are refused, and a DEVMODE
    // without the private record says so.
    private static void DevModeBytes(Printer p)
    {
        p["page-size"] = "test page 1s";
        p["orientation"] = "landscape";
        p["image-format"] = "png";
        p["jpeg-quality"] = 61;
        byte[] devMode;
        using (Edit e = p.BeginEdit()) devMode = e.ToBytes();
        Check(devMode.Length > 156, "a printer's edit gives its DEVMODE with the driver's part",
              "ToBytes");

        using (Snapshot taken = p.Snapshot())
        using (Snapshot given = Snapshot.FromBytes(devMode))
        {
            Check(SameValues(given, taken, Setting.All.Where(s => s.InDevMode)),
                  "every DEVMODE setting reads as the printer's snapshot", "FromBytes");
            Check(given.HasPrivateRecord && taken.HasPrivateRecord && p.HasPrivateRecord,
                  "the printer's DEVMODE holds the private record", "HasPrivateRecord");
        }

        byte[] changed;
        using (Edit e = Edit.FromBytes(devMode))
        {
            e["jpeg-quality"] = 12;
            e["image-format"] = "tiff";
            e["page-size"] = "test page 2s";
            changed = e.ToBytes();
            Throws<NotStoredException>(() => e.Commit(), "commit of an edit of bytes", "commit");
        }
        Check(changed.Length == devMode.Length && !changed.SequenceEqual(devMode),
              "as many bytes, changed", "ToBytes");
        using (Snapshot s = Snapshot.FromBytes(changed))
        {
            Check((int)s["jpeg-quality"] == 12 && (string)s["image-format"] == "tiff" &&
                      (string)s["page-size"] == "test page 2s",
                  "the changes read back from the bytes", "ToBytes");
            Check((string)s["orientation"] == "landscape", "what was not set stays", "orientation");
        }
        using (Snapshot s = Snapshot.FromBytes(devMode))
            Check((int)s["jpeg-quality"] == 61, "the bytes given stay as they were", "jpeg-quality");
        Check(p.GetInt("jpeg-quality") == 61 && (string)p["image-format"] == "png",
              "the printer stays as it was", "FromBytes");

        var cuts = new[] {
            new { What = "no bytes", Bytes = new byte[0] },
            new { What = "shorter than the public part", Bytes = devMode.Take(155).ToArray() },
            new { What = "shorter than dmSize and dmDriverExtra claim",
                  Bytes = devMode.Take(devMode.Length - 1).ToArray() },
            new { What = "the public part alone, one byte short",
                  Bytes = WithoutPrivateRecord(devMode).Skip(1).ToArray() },
        };
        foreach (var cut in cuts)
        {
            Throws<NotADevModeException>(() => Snapshot.FromBytes(cut.Bytes), "a snapshot of " + cut.What,
                                         "DEVMODE");
            Throws<NotADevModeException>(() => Edit.FromBytes(cut.Bytes), "an edit of " + cut.What,
                                         "DEVMODE");
        }
        Throws<ArgumentNullException>(() => Snapshot.FromBytes(null), "null bytes", "devMode");

        byte[] bare = WithoutPrivateRecord(devMode);
        Setting[] inRecord = Setting.All.Where(s => s.Store == SettingStore.PrivateRecord).ToArray();
        Check(inRecord.Length > 0, "the list has the record's settings", "");
        using (Snapshot s = Snapshot.FromBytes(bare))
        using (Edit e = Edit.FromBytes(bare))
        {
            foreach (SettingsReader v in new SettingsReader[] { s, e })
            {
                Check(!v.HasPrivateRecord, "no private record held", v.GetType().Name);
                Check((string)v["orientation"] == "landscape", "the public part reads",
                      v.GetType().Name);
                foreach (Setting r in inRecord)
                    Throws<StoreUnreachableException>(() => { var unused = v[r.Name]; },
                                                      "a record setting without the record", r.Name);
            }
            Throws<StoreUnreachableException>(() => e["jpeg-quality"] = 50,
                                              "setting a record setting without the record",
                                              "jpeg-quality");
            Check(e.ToBytes().SequenceEqual(bare), "a refused set changes no byte", "jpeg-quality");
        }

        Edit ended = Edit.FromBytes(devMode);
        ended.Dispose();
        Throws<ObjectDisposedException>(() => ended.ToBytes(), "bytes of an ended edit", "edit",
                                        "edit of DEVMODE bytes is closed");
    }

    private static void Disposed(Printer p)
    {
        Edit e = p.BeginEdit();
        e.Dispose();
        e.Dispose();
        Throws<ObjectDisposedException>(() => e["jpeg-quality"] = 1, "an ended edit", "edit",
                                        "edit is closed");
        Throws<ObjectDisposedException>(() => e.Commit(), "commit of an ended edit", "edit",
                                        "edit is closed");
        Snapshot s = p.Snapshot();
        s.Dispose();
        Throws<ObjectDisposedException>(() => s.GetInt("jpeg-quality"), "an ended snapshot",
                                        "snapshot", "snapshot is closed");
    }

    // The library's version, the machine's printers and the default one.
    private static void VersionAndPrinters(string printerName)
    {
        Check(Library.Version == Library.VersionNumber.ToString(3), "the version as text and numbers",
              Library.Version);
        IReadOnlyList<string> names = Printer.Names();
        Check(names.Count(n => n == printerName) == 1, "the printer is listed once", printerName);
        string byDefault = Printer.DefaultName();
        if (byDefault == null)
        {
            Throws<NoSuchPrinterException>(() => new Printer(), "no default printer",
                                           "the default printer");
            return;
        }
        Check(names.Contains(byDefault), "the default printer is listed", byDefault);
        using (var p = new Printer()) Check(p.Name == byDefault, "opens the default", byDefault);
    }

    // A job's own DEVMODE carries the edit's settings and stores nothing;
    // reset puts the defaults back, and a second time finds nothing to do.
    private static void JobAndReset(Printer p)
    {
        p["orientation"] = "portrait";
        using (Edit e = p.BeginEdit())
        {
            e["orientation"] = "landscape";
            byte[] dm = e.JobDevMode();
            Check(dm.Length >= 156, "a public part at least", "job");
            // dmSize at 36, dmDriverExtra at 38, dmOrientation at 44.
            Check(BitConverter.ToUInt16(dm, 36) + BitConverter.ToUInt16(dm, 38) == dm.Length,
                  "dmSize and dmDriverExtra make its length", "job");
            Check(BitConverter.ToInt16(dm, 44) == 2, "the job is landscape", "orientation");
        }
        Check((string)p["orientation"] == "portrait", "the job stored nothing", "orientation");
        p["jpeg-quality"] = 41;
        bool changed = p.Reset();
        Check(changed || p.GetInt("jpeg-quality") == 41, "nothing changed, nothing stored", "reset");
        Check(!p.Reset(), "a second reset finds the default", "reset");
    }

    // Each refusal names the setting, the value and the rule.
    private static void Messages(Printer p)
    {
        var cases = new[] {
            new { Call = (Action)(() => p["ftp-port"] = 70000), Message = "ftp-port: 70000 is outside 0..65535" },
            new { Call = (Action)(() => p["image-format"] = "tif"),
                  Message = "image-format: \"tif\" is none of bmp, jpeg, tiff, pdf, png, gif" },
            new { Call = (Action)(() => p.SetInt("no-such-setting", 1)),
                  Message = "\"no-such-setting\": no setting of that name" },
            new { Call = (Action)(() => p.SetText("jpeg-quality", "90")),
                  Message = "jpeg-quality: an integer, set as a number, not a text" },
        };
        foreach (var c in cases)
        {
            try
            {
                c.Call();
                Check(false, "refused", c.Message);
            }
            catch (PrinterSettingsException e)
            {
                Check(e.Message == c.Message, "the message: " + e.Message, c.Message);
            }
        }
    }

    private static int Main(string[] args)
    {
        string printerName = args.Length > 0 ? args[0] : "Virtual Printer";

        Throws<NoSuchPrinterException>(() => new Printer("no such printer here"), "open",
                                       "no such printer here");
        Check(Setting.All.Count > 50, "the list holds every setting", "");
        Check(Setting.Find("jpeg-quality").Name == "jpeg-quality", "find by name", "jpeg-quality");
        Check(Setting.Find("no-such-setting") == null, "find of a missing name", "");
        VersionAndPrinters(printerName);

        using (var p = new Printer(printerName))
        {
            Check(p.ToString().Contains(printerName), "the printer's text names it", printerName);
            int id = p.AddPaper("dotnet test paper", 1000, 2000);
            Check(id >= 300, "a new paper gets an id from 300", "");
            p["page-size"] = id;
            Throws<NotApplicableException>(() => p["page-width"] = 1500, "width of a fixed paper",
                                           "page-width");

            foreach (Setting s in Setting.All)
            {
                try
                {
                    if (!s.Writable)
                    {
                        int value = p.GetInt(s.Name);
                        Throws<ReadOnlyException>(() => p.SetInt(s.Name, value), "set of a read-only",
                                                  s.Name);
                        continue;
                    }
                    switch (s.Type)
                    {
                        case SettingType.Integer: RoundTripNumber(p, s); break;
                        case SettingType.Boolean: RoundTripBoolean(p, s); break;
                        case SettingType.Enumeration: RoundTripEnumeration(p, s); break;
                        case SettingType.Text: RoundTripText(p, s); break;
                        case SettingType.Paper: RoundTripPaper(p, s); break;
                        default: Check(false, "a known type", s.Name); break;
                    }
                }
                catch (PrinterSettingsException e)
                {
                    Check(false, e.GetType().Name + ": " + e.Message, s.Name);
                }
            }

            // The errors a host meets first, each its own exception type.
            Throws<NoSuchSettingException>(() => p.GetInt("no-such-setting"), "get", "no-such-setting");
            Throws<NoSuchSettingException>(() => { var unused = p["no-such-setting"]; }, "indexer",
                                           "no-such-setting");
            Throws<WrongTypeException>(() => p.GetBool("jpeg-quality"), "get_bool", "jpeg-quality");
            Throws<WrongTypeException>(() => p.SetText("jpeg-quality", "90"), "set_text",
                                       "jpeg-quality");
            Throws<WrongTypeException>(() => p["jpeg-quality"] = 1.5, "a double", "jpeg-quality");
            Throws<OutOfRangeException>(() => p["ftp-port"] = 70000, "set", "ftp-port");
            Check(typeof(OutOfRangeException).IsSubclassOf(typeof(PrinterSettingsException)),
                  "one base for every error", "");

            EditAndSnapshot(p);
            JobAndReset(p);
            Messages(p);
            DevModeBytes(p);
            Disposed(p);
            p.DeletePaper("dotnet test paper");
            Throws<NoSuchPaperException>(() => p.DeletePaper("dotnet test paper"), "delete again",
                                         "dotnet test paper");
            p.Dispose();
            Throws<ObjectDisposedException>(() => p.GetInt("jpeg-quality"), "a closed printer",
                                            printerName, "is closed");
        }

        Console.WriteLine((checks - failures) + " passed, " + failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
