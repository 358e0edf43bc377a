/*
 * Runs lcprint as a whole program in a test directory, with the answers to its questions given as
 * lines of input, and checks what it leaves behind. That is the console text, the legends in the
 * printer file, the copy commands in GCP.LOG and the PNG copies or screen dumps. Each input line
 * answers one question in the order they are asked, so a question added or dropped shifts every
 * later answer. The screen comparisons are against a picture drawn by expected() for the same
 * star, dates and window.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "tests/plot/progfix.h"

using namespace plottest;

namespace {

class Lcprint : public progtest {
protected:
    // The gcp directory is where the PNG copies and GCP.LOG are looked for, so it is made before
    // any run.
    void SetUp() override
    {
        progtest::SetUp();
        program = "lcprint";
        mkdir((dir.path() + "/gcp").c_str(), 0755);
    }
    // lcprint with the GCP device and the printer file of the test directory.
    kittest::progrun print(const std::string& input, std::map<std::string, std::string> extra = {})
    {
        // emplace leaves a key that is already there alone, so a value in extra wins over these
        // defaults. The test without a device depends on this: its empty PC98_GCP stays empty.
        extra.emplace("PC98_GCP", dir.path() + "/gcp");
        extra.emplace("PC98_PRN", "PRN.OUT");
        return run({}, input, extra);
    }
    std::string printed() { return kittest::readfile(dir.path() + "/PRN.OUT"); }
};

// A grey PNG as 0 (black) and 255 (white) bytes.
struct pngimage {
    // Both stay 0 unless the whole image was read.
    unsigned width = 0, height = 0;
    std::vector<uint8_t> px;
    // Rows are packed without padding and nothing is range-checked, so a test asserts the size
    // before it asks for pixels.
    int at(unsigned x, unsigned y) const { return px[y * width + x]; }
};

// Any failure returns an image of size 0 x 0, which the callers see as a wrong width and height.
pngimage readpng(const std::string& path)
{
    pngimage img;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return img;
    // Set between the two read calls: the first fills in the file's own format, and PNG_IMAGE_SIZE
    // below counts bytes for the format chosen here, one a pixel.
    image.format = PNG_FORMAT_GRAY;
    img.px.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which at() relies on.
    if (png_image_finish_read(&image, nullptr, img.px.data(), 0, nullptr)) {
        img.width = image.width;
        img.height = image.height;
    }
    png_image_free(&image);
    return img;
}

// The questions run together because the answers come from a pipe and are not echoed, not even
// their line ends.
const char* PROMPTS =
    "starting star/string = end      star/string = start YYYYMMDD = end   YYYYMMDD = "
    "plot fainter thans (Y/N)?set window (Y/N)?variable window by mag. range (Y/N)?";
const char* COPYMENU =
    "minimum obs. for output = smallest mag range [default 4.0] = "
    "Hard copy pattern\n0 : no copy\n1 : large copy\n2 : small copy\nselect [RETURN for 0] ";
const char* PERPAGE = "number of graph per printer page [0 for no form feed] = ";
// One printer line for each plot, in the order the stars are drawn: AQL, CYG, SGR. Each entry ends
// with a space, the last one too.
const char* LEGENDAQL = "ABC     1 \n";
const char* LEGENDCYG = "ABC     2 NEW     1 XYZ     1 \n";
const char* LEGENDSGR = "ABC     2 \n";

}  // namespace

// The answers are, in order: all stars, the two dates, the default for fainter thans, no set
// window, no variable window, two defaults, large copy, and two graphs a page.
TEST_F(Lcprint, LargeCopiesWithLegendsAndAFormFeedEveryTwoGraphs)
{
    kittest::progrun r = print("\n\n20000101\n20000131\n\nn\nn\n\n\n1\n2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(PROMPTS) + COPYMENU + PERPAGE);
    EXPECT_EQ(r.err.substr(0, 4), "\x1b[2J");  // the console is cleared before the questions
    // The rectangle from y0 - 40 to y1 + 29 of the window 40 .. 370 is the whole screen.
    EXPECT_EQ(kittest::readfile(dir.path() + "/gcp/GCP.LOG"),
              "C0000063900000399L\nC0000063900000399L\nC0000063900000399L\n");
    // The form feed follows the second legend. The third graph starts a page that is never filled,
    // so none comes after it.
    EXPECT_EQ(printed(), std::string(LEGENDAQL) + LEGENDCYG + "\f" + LEGENDSGR);

    // The second copy is CYGSS, twice the size, black wherever the screen is not.
    pngimage png = readpng(dir.path() + "/gcp/GCP0002.PNG");
    ASSERT_EQ(png.width, 1280u);
    ASSERT_EQ(png.height, 800u);
    std::vector<uint8_t> cyg =
        expected(dir.path(), "CYGSS", "SS Cyg (UGSS)", records::str2jd("20000101"),
                 records::str2jd("20000131"), pc98::rect{39, 600, 40, 370}, false);
    // Each screen pixel covers a 2 x 2 block of the PNG. Mismatches are counted, so a bad copy
    // gives one failure and not a million.
    int wrong = 0;
    for (unsigned y = 0; y < 800; y++)
        for (unsigned x = 0; x < 1280; x++)
            wrong += (png.at(x, y) == 0) != (cyg[(y / 2) * 640 + x / 2] != 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(png.at(78, 80), 0);     // the frame's corner (39, 40)
    EXPECT_EQ(png.at(1200, 740), 0);  // and (600, 370)
}

// Starting at CYGSS leaves AQL out, so only two plots are copied.
TEST_F(Lcprint, SmallCopiesOfTheVariableWindowWithoutFormFeeds)
{
    kittest::progrun r = print("CYGSS\n\n20000101\n20000131\n\nn\ny\n\n\n\n2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // No question for graphs per page with the variable window.
    EXPECT_EQ(r.out, std::string(PROMPTS) + "dots per mag [default 20] =" + COPYMENU);
    // CYGSS: 7.0 to 14.0 at 20 pixels, y1 = 180; SGR+1234: 6.0 to 10.1, y1 = 122.
    EXPECT_EQ(kittest::readfile(dir.path() + "/gcp/GCP.LOG"),
              "C0000063900000209S\nC0000063900000151S\n");
    // y1 is 40 + 7.0 * 20 = 180 and the copy ends 29 rows lower, at 209. Rows 0 to 209 make the
    // PNG height of 210 below, as a small copy keeps the screen's size.
    EXPECT_EQ(printed(), std::string(LEGENDCYG) + LEGENDSGR);
    pngimage png = readpng(dir.path() + "/gcp/GCP0001.PNG");
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 210u);
}

TEST_F(Lcprint, PerPageAnswers)
{
    // With N above 0 a form feed follows every Nth graph, even when it is the last: 1 gives three,
    // 3 gives one at the end. A negative answer counts as 0.
    struct {
        const char* answer;
        std::string printed;
    } cases[] = {
        {"0", std::string(LEGENDAQL) + LEGENDCYG + LEGENDSGR},
        {"-3", std::string(LEGENDAQL) + LEGENDCYG + LEGENDSGR},
        {"1", std::string(LEGENDAQL) + "\f" + LEGENDCYG + "\f" + LEGENDSGR + "\f"},
        {"3", std::string(LEGENDAQL) + LEGENDCYG + LEGENDSGR + "\f"},
    };
    for (const auto& c : cases) {
        // Legends left by the case before must not be taken for this one's.
        std::remove((dir.path() + "/PRN.OUT").c_str());
        kittest::progrun r =
            print(std::string("\n\n20000101\n20000131\n\nn\nn\n\n\n2\n") + c.answer + "\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(printed(), c.printed) << c.answer;
    }
}

TEST_F(Lcprint, WithoutTheDeviceEveryPlotIsStillDrawnAndItsLegendPrinted)
{
    // Large copies are asked for, yet the empty device name yields one message for all three
    // plots, and the legends are printed as usual.
    kittest::progrun r = print("\n\n20000101\n20000131\n\nn\nn\n\n\n1\n0\n", {{"PC98_GCP", ""}});
    EXPECT_EQ(r.status, 0);
    size_t n = 0;
    for (size_t p = 0; (p = r.err.find("No hardcopy device\r\n", p)) != std::string::npos; p++) n++;
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(printed(), std::string(LEGENDAQL) + LEGENDCYG + LEGENDSGR);
}

TEST_F(Lcprint, LongStartNamesAndTypesOfLongNames)
{
    // A start text of 40 characters: lcprint keeps it whole, lcshot cuts it to 39, which sorts
    // before the 40-character star.
    std::string star = std::string(39, 'A') + "B";
    makedb({star + " 20000105 100 ABC", "CYGV123456X 20000105 100 ABC"});
    diskdb(dir.path() + "/SYS/VARTYPE", {"CYGV123456X UGSS"});
    // C sorts after the B that ends the star's name, so the whole text skips that star, while its
    // first 39 characters alone would let it in.
    std::string start = std::string(39, 'A') + "C";
    // The script dumps the planes and then sends ESC, so p.bin holds the first plot.
    kittest::writefile(dir.path() + "/keys.txt", "dump p.bin\nkey ESC\n");
    std::string input = start + "\n\n20000101\n20000131\n\nn\nn\n\n\n\n\n";
    kittest::progrun r = print(input, {{"PC98_INPUT", "keys.txt"}});
    EXPECT_EQ(r.status, 0) << r.err;
    // The first star drawn is the eleven-character one, with its type in the title.
    double jd0 = records::str2jd("20000101"), jd1 = records::str2jd("20000131");
    EXPECT_EQ(dumped(kittest::readfile(dir.path() + "/p.bin")),
              expected(dir.path(), "CYGV123456X", "V123456X Cyg (UGSS)", jd0, jd1,
                       pc98::rect{39, 600, 40, 370}, false));

    // run() starts whatever program names, so the same answers now go to lcshot. It dumps to p.bin
    // again, and since the expected title differs, a dump left by lcprint would not pass.
    program = "lcshot";
    r = run({}, input, {{"PC98_INPUT", "keys.txt"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dumped(kittest::readfile(dir.path() + "/p.bin")),
              expected(dir.path(), star.c_str(), star.c_str(), jd0, jd1));
    // lcshot gives an eleven-character name no type.
    kittest::writefile(dir.path() + "/keys.txt", "dump q.bin\nkey ESC\n");
    // CYGV sorts after the long star of A's, so the eleven-character star is the first one drawn.
    r = run({}, "CYGV\n\n20000101\n20000131\n\nn\nn\n\n\n\n\n", {{"PC98_INPUT", "keys.txt"}});
    EXPECT_EQ(dumped(kittest::readfile(dir.path() + "/q.bin")),
              expected(dir.path(), "CYGV123456X", "V123456X Cyg", jd0, jd1));
}
