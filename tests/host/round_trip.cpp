// A host program as one links against the shared library: only the public
// header, one object for the stand-in's "Virtual Printer", and every output
// setting set and read back. Prints the names of settings that did not read
// back (never their values: two of them are passwords) and exits non-zero.
#include <cstdio>
#include <cstring>

#include "printer_settings.h"

namespace {

int failures = 0;

void Check(const char* name, bool ok) {
  if (!ok) {
    std::printf("did not read back: %s\n", name);
    ++failures;
  }
}

#define NUMBER(Name, value) \
  s.Set##Name(value);       \
  Check(#Name, s.Get##Name() == (value))
#define TEXT(Name, value) \
  s.Set##Name(value);     \
  Check(#Name, std::strcmp(s.Get##Name(), value) == 0)

}  // namespace

int main() {
  CPrinterSettings s("Virtual Printer");

  NUMBER(PageOrientation, ORIENTATION_LANDSCAPE);
  NUMBER(Resolution, RESOLUTION_600);
  Check("QueryPrintQuality", s.QueryPrintQuality() == 600);
  Check("QueryPrintYResolution", s.QueryPrintYResolution() == 600);

  NUMBER(ColorDepth, COLOR_DEPTH_256_GRAYS);
  NUMBER(CompressionMethod, COMPRESSION_PACKBITS);
  NUMBER(PrinterDither, DITHER_ERROR_DIFFUSION);
  NUMBER(DitherColorThreshold, DITHER_COLOR_THRESHOLD_HIGH);

  NUMBER(CurImageFileFormat, IMAGE_FORMAT_TIFF);
  NUMBER(FillOrder, FILL_ORDER_LSB_FIRST);
  NUMBER(TiffJPEGQuality, 42);
  NUMBER(PageMode, PAGE_MODE_ONE_FILE);
  NUMBER(Segmentation, SEGMENTATION_ON);
  NUMBER(PrintMaxPage, 12);
  NUMBER(SaveMode, SAVE_MODE_ASK);
  TEXT(ImageFilePath, "D:\\output");
  TEXT(ImageFileName, "report");
  NUMBER(OverwriteExistingFile, true);
  NUMBER(AutoOpenMode, true);
  NUMBER(AllowRunNotifyApp, true);
  TEXT(NotifyAppPath, "C:\\tools\\notify.exe");
  NUMBER(CanRedirectToPrinter, true);
  TEXT(RedirectPrinterName, "Office Printer");
  NUMBER(RedirectPrinterOffset_x, -15);
  NUMBER(RedirectPrinterOffset_y, 30);
  NUMBER(CanTransferToFtp, true);
  TEXT(FtpHostName, "ftp.example.org");
  NUMBER(FtpPort, 2121);
  TEXT(FtpUserName, "scanner");
  TEXT(FtpPassword, "not-a-real-password");
  TEXT(FtpDirector, "/incoming");
  NUMBER(JPEGQuality, 90);
  NUMBER(JpegProgressive, true);
  NUMBER(TextCodeMode, 2);
  NUMBER(EmbedFonts, EMBED_FONTS_SUBSET);
  NUMBER(PdfVer, 5);
  NUMBER(PdfImageQuality, 80);
  NUMBER(PdfOpenNeedPassword, true);
  TEXT(PdfOpenPassword, "also-not-real");
  NUMBER(ForceFaxResolution, 1);
  NUMBER(SimulateVPrinterPaper, true);

  if (failures == 0) std::printf("every output setting read back\n");
  return failures == 0 ? 0 : 1;
}
