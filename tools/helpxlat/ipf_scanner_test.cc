/*
 * Checks the IPF-to-HTML conversion by feeding whole inputs to convertIpf and comparing the two
 * streams an IpfStringSink collects: the HTML text and the table of contents. Each test groups
 * cases by kind of markup and hands them to expectConversions. The kinds are fixed tags,
 * highlights, line-start rules, headings, tables, images, links, symbols, line ends and very long
 * tokens. The cases fix both what is converted and what stays plain text, such as tags in other
 * spellings or tags whose line has no end.
 */
#include "ipf_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ipf_sink.h"

namespace kelpo::helpxlat {
namespace {

// One case: the input and the exact bytes expected in each stream. Both streams are compared
// whole, so any extra or missing byte fails.
struct Case {
  std::string input;
  std::string text;
  std::string contents;
};

// Each case gets a fresh sink, so no output carries over from one case to the next.
void expectConversions(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    IpfStringSink sink;
    convertIpf(c.input, sink);
    // EXPECT_TRUE reports only the input's size, not the strings. The continue keeps a long case
    // from also reaching the EXPECT_EQ checks below.
    if (c.input.size() > 1000) {  // a diff of huge texts would take minutes
      EXPECT_TRUE(sink.text == c.text) << "long input of " << c.input.size() << " bytes";
      EXPECT_TRUE(sink.contents == c.contents) << "long input of " << c.input.size() << " bytes";
      continue;
    }
    EXPECT_EQ(sink.text, c.text) << "input: " << c.input;
    EXPECT_EQ(sink.contents, c.contents) << "input: " << c.input;
  }
}

// Tags with a fixed HTML form, and the rules for when they are not tags. Only the lowercase
// spelling counts, :lines needs one of the three alignments, and :title and :docprof need a line
// end after them. :lm with its attributes writes nothing at all.
TEST(IpfScanner, FixedTags) {
  expectConversions({
      {":p.:li.:ol.:eol.:ul.:eul.", "<P><LI><OL></OL><UL></UL>", ""},
      {":c.:row.:etable.:xmp.:exmp.", "<TD><TR></TABLE><PRE></PRE>", ""},
      {":note.", "</P><P><B>Note:</B><BR>", ""},
      {":lines align=left.", "<TABLE><TR><TD ALIGN=LEFT><PRE>", ""},
      {":lines align=center.", "<TABLE><TR><TD ALIGN=CENTER><PRE>", ""},
      {":lines align=right.x:elines.", "<TABLE><TR><TD ALIGN=RIGHT><PRE>x</PRE></TABLE>", ""},
      {":userdoc.\nx\n:euserdoc.\n", "\nx\n\n", ""},
      {":docprof toc=123.\nx", "\nx", ""},
      {":lm margin=2.after\n", "after\n", ""},
      {":lm margin=2.", "", ""},
      {":title.My Help\n", "<HR><H1>My Help</H1><HR>\n", ""},
      {"x:title.T\n", "x<HR><H1>T</H1><HR>\n", ""},
      // Only the spelling shown is a tag; anything else is text.
      {":P.:UL.:Title.T\n", ":P.:UL.:Title.T\n", ""},
      {":i1.Index entry\n:fn id=x.\n", ":i1.Index entry\n:fn id=x.\n", ""},
      {":lines align=middle.", ":lines align=middle.", ""},
      // These need their line end: the last line without one is text.
      {":title.T", ":title.T", ""},
      {":docprof", ":docprof", ""},
  });
}

// Styles 1 to 9 map through writeHighlight's tables, and 5 to 7 write nothing. :hp0. and :hp10.
// stay text because the style must be one digit from 1 to 9.
TEST(IpfScanner, Highlights) {
  expectConversions({
      {":hp1.a:ehp1.", "<I>a</I>", ""},
      {":hp2.:ehp2.:hp3.:ehp3.", "<B></B><B><I></I></B>", ""},
      {":hp4.:ehp4.:hp8.:ehp8.:hp9.:ehp9.", "<TT></TT><TT><B></B></TT><TT><I></I></TT>", ""},
      {":hp5.:hp6.:hp7.:ehp5.:ehp6.:ehp7.", "", ""},
      {":hp0.:hp10.", ":hp0.:hp10.", ""},
  });
}

// .br becomes "<BR> " followed by whatever else its line holds, and .* becomes an HTML comment
// with its line end kept. Neither rule applies in the middle of a line. The multi-line case checks
// that the line end after a comment, heading or title still lets the next line's rule match.
TEST(IpfScanner, LineStartRules) {
  expectConversions({
      {".br\n", "<BR> \n", ""},
      {".brmore text\n", "<BR> more text\n", ""},
      {".br.br\n", "<BR> .br\n", ""},
      {"a .br\n.br", "a .br\n<BR> ", ""},
      {".*a comment\nx", "<! a comment >\nx", ""},
      {".*\n", "<!  >\n", ""},
      {"x.*no comment\n", "x.*no comment\n", ""},
      {".*last line", ".*last line", ""},
      {".x\n", ".x\n", ""},
      // A line end given back still starts the next line.
      {".*c\n.*d\n:h1 .T\n.br\n", "<! c >\n<! d >\n<H1>T</H1>\n<BR> \n", "T</A>\n"},
      {":title.T\n.br\n", "<HR><H1>T</H1><HR>\n<BR> \n", ""},
  });
}

// The text stream gets an optional anchor and the Hn element. The contents stream gets a link
// indented by 2 * (level - '0') blanks, so :h3 gets six and :h6 twelve. The id is read after the
// first "=" anywhere in the line, so res=100 wins over a later id=x. Without any "=" no anchor is
// written, and the contents line has neither indent nor opening link.
TEST(IpfScanner, Headings) {
  expectConversions({
      {":h2 id=intro.Getting started\n", "<A NAME=\"intro\"><H2>Getting started</H2>\n",
       "    <A HREF=\"#intro\">Getting started</A>\n"},
      {":h1 .Title\n", "<H1>Title</H1>\n", "Title</A>\n"},
      {":h3 res=100 id=x.T\n", "<A NAME=\"100\"><H3>T</H3>\n", "      <A HREF=\"#100\">T</A>\n"},
      {":h6 id=deep.D\n", "<A NAME=\"deep\"><H6>D</H6>\n", "            <A HREF=\"#deep\">D</A>\n"},
      {":h1 id=.E\n", "<A NAME=\"\"><H1>E</H1>\n", "  <A HREF=\"#\">E</A>\n"},
      // The title is not converted; an "=" in it still names the anchor.
      {":h1 .a<b&amp. \"c\"\n", "<H1>a<b&amp. \"c\"</H1>\n", "a<b&amp. \"c\"</A>\n"},
      {":h1 .x=y z\n", "<A NAME=\"y\"><H1>x=y z</H1>\n", "  <A HREF=\"#y\">x=y z</A>\n"},
      {"x\n:h1 .A\n:h2 .B\n", "x\n<H1>A</H1>\n<H2>B</H2>\n", "A</A>\nB</A>\n"},
      // No heading: level 7, no blank, no period, not at line start, no line end.
      {":h7 id=a.T\n", ":h7 id=a.T\n", ""},
      {":h1.T\n", ":h1.T\n", ""},
      {":h1 no period\n", ":h1 no period\n", ""},
      {"x:h1 .T\n", "x:h1 .T\n", ""},
      {":h1 id=a.T", ":h1 id=a.T", ""},
  });
}

// Every matched table tag becomes a 100% table. BORDER is added only when frame=box comes last
// before the period, after a blank other than the one after "table". When more tags follow on the
// same line, those tags and the border are lost.
TEST(IpfScanner, Tables) {
  expectConversions({
      {":table cols='5' frame=box.\n", "<TABLE BORDER SIZE=\"100%\">\n", ""},
      {":table  frame=box.\n", "<TABLE BORDER SIZE=\"100%\">\n", ""},
      // One blank only: frame=box needs a blank of its own before it.
      {":table frame=box.\n", "<TABLE SIZE=\"100%\">\n", ""},
      {":table frame=box cols='5'.\n", "<TABLE SIZE=\"100%\">\n", ""},
      {":table cols='5' frame=box.:row.:c.word\n", "<TABLE SIZE=\"100%\">word\n", ""},
      {":table cols='5'.\n:row.:c.a\n", "<TABLE SIZE=\"100%\">\n<TR><TD>a\n", ""},
      {":table cols='5'\n", ":table cols='5'\n", ""},
  });
}

// Backslashes in the name become slashes, and the name's extension is replaced by .gif. The text
// past the closing quote and the blank after it becomes the IMG attributes. An unquoted name
// writes nothing of the tag, because writeImage returns before any output when it finds no quote.
TEST(IpfScanner, Images) {
  expectConversions({
      {":artwork name='pics\\logo.bmp' align=center.\n",
       "<IMG SRC=\"pics/logo.gif\" align=center>\n", ""},
      {":artwork name='a.bmp'.", "<IMG SRC=\"a.gif\" >", ""},
      {":artwork name='logo'.", "<IMG SRC=\"logo.gif\" >", ""},
      {":artwork name='a.bmp'. more text.\n", "<IMG SRC=\"a.gif\"  more text>\n", ""},
      {":artwork name=x.bmp.\nnext", "\nnext", ""},
      // Without the closing quote the attributes follow the name's first blank.
      {":artwork name='logo.bmp align=center.", "<IMG SRC=\"logo.gif\" align=center>", ""},
      {":artwork name='logo.", "<IMG SRC=\"logo.gif\" >", ""},
      {":artwork name='my logo.", "<IMG SRC=\"my logo.gif\" >", ""},
      {":artwork name='x'", ":artwork name='x'", ""},
  });
}

// A link converts only as reftype, then refid, each after exactly one blank or line end, with
// nothing after refid. Any other shape stays text. The reftype value may hold punctuation, as the
// third case shows.
TEST(IpfScanner, Links) {
  expectConversions({
      {":link reftype=hd refid=intro.see:elink.", "<A HREF=\"#intro\">see</A>", ""},
      {":link\nreftype=hd\nrefid=x.", "<A HREF=\"#x\">", ""},
      {":link reftype=a_[\\]^`z refid=y.", "<A HREF=\"#y\">", ""},
      {":link reftype= refid=.", "<A HREF=\"#\">", ""},
      {":link refid=x reftype=hd.", ":link refid=x reftype=hd.", ""},
      {":link reftype=hd refid=x res=1.", ":link reftype=hd refid=x res=1.", ""},
      {":link reftype=hd  refid=x.", ":link reftype=hd  refid=x.", ""},
  });
}

// Only the listed symbol names, in exactly that case, become entities; other names keep their text
// with the & escaped. Quotes, angle brackets and a lone & are escaped. Bytes above 127 and a 0
// byte pass through unchanged.
TEST(IpfScanner, SymbolsAndReservedCharacters) {
  expectConversions({
      {"&Ae.&Oe.&Ue.&ae.&oe.&ue.", "&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;", ""},
      {"&amp.&Beta.&colon.", "&amp;&szlig;:", ""},
      {"&ee.&AMP.&beta.&Colon.", "&amp;ee.&amp;AMP.&amp;beta.&amp;Colon.", ""},
      {"\"<a>&b\"", "&quot;&lt;a&gt;&amp;b&quot;", ""},
      {"A & B", "A &amp; B", ""},
      {std::string("\xe4\xf6\xfc\xdf \xff\x80", 7) + '\0' + "z\n",
       std::string("\xe4\xf6\xfc\xdf \xff\x80", 7) + '\0' + "z\n", ""},
      {"", "", ""},
  });
}

// A CR directly before LF is dropped, while a lone CR stays. The 30000-line input goes through the
// size-only check of expectConversions.
TEST(IpfScanner, CrLfLineEndsReadAsLineEnds) {
  std::string manyLines;
  std::string manyLinesLf;
  for (int i = 0; i < 30000; ++i) {
    manyLines += "abc\r\n";
    manyLinesLf += "abc\n";
  }
  expectConversions({
      {":h1 id=a.T\r\n.*c\r\n.br\r\n", "<A NAME=\"a\"><H1>T</H1>\n<! c >\n<BR> \n",
       "  <A HREF=\"#a\">T</A>\n"},
      {"x\ry\r\r\n\r", "x\ry\r\n\r", ""},
      {"\r\n", "\n", ""},
      {manyLines, manyLinesLf, ""},
  });
}

// A 200000-byte heading title, 100000 bytes of table attributes before frame=box, and a long text
// run ending in a symbol must each convert as a short one would.
TEST(IpfScanner, TokensLongerThanTheReadBuffer) {
  const std::string longTitle(200000, 't');
  const std::string longAttributes(100000, 'a');
  expectConversions({
      {":h1 id=x." + longTitle + "\n", "<A NAME=\"x\"><H1>" + longTitle + "</H1>\n",
       "  <A HREF=\"#x\">" + longTitle + "</A>\n"},
      {":table " + longAttributes + " frame=box.\n", "<TABLE BORDER SIZE=\"100%\">\n", ""},
      {longTitle + "&ae.", longTitle + "&auml;", ""},
  });
}

}  // namespace
}  // namespace kelpo::helpxlat
