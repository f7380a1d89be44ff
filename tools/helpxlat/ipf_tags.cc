#include "ipf_tags.h"

#include <cstddef>
#include <string>

namespace kelpo::helpxlat {
namespace {

constexpr std::string_view::size_type kNpos = std::string_view::npos;

// An identifier ends at the first blank, "." or the end of the text.
std::string_view identifierAt(std::string_view text, std::size_t start) {
  std::string_view rest = text.substr(start);
  return rest.substr(0, rest.find_first_of(" ."));
}

}  // namespace

void writeHeading(std::string_view line, IpfSink &sink) {
  const char level = line[2];
  const std::size_t equals = line.find('=');
  if (equals != kNpos) {
    const std::string_view id = identifierAt(line, equals + 1);
    sink.writeText("<A NAME=\"");
    sink.writeContents(std::string(2 * static_cast<std::size_t>(level - '0'), ' '));
    sink.writeContents("<A HREF=\"#");
    sink.writeText(id);
    sink.writeContents(id);
    sink.writeText("\">");
    sink.writeContents("\">");
  }
  // The scanner only matches heading lines that hold a period.
  const std::string_view title = line.substr(line.find('.') + 1);
  const char levelText[] = {level, '\0'};
  sink.writeText("<H");
  sink.writeText(levelText);
  sink.writeText(">");
  sink.writeText(title);
  sink.writeText("</H");
  sink.writeText(levelText);
  sink.writeText(">");
  sink.writeContents(title);
  sink.writeContents("</A>\n");
}

void writeImage(std::string_view tag, IpfSink &sink) {
  const std::string_view text = tag.substr(0, tag.size() - 1);  // the final "."
  const std::size_t quote = text.find('\'');
  if (quote == kNpos) return;

  sink.writeText("<IMG SRC=\"");
  std::size_t at = quote + 1;
  std::string name;
  while (at < text.size() && text[at] != '.' && text[at] != '\'') {
    name += text[at] == '\\' ? '/' : text[at];
    ++at;
  }
  sink.writeText(name);
  sink.writeText(".gif");

  // The attributes start past the closing quote and the blank after it.
  // Without a closing quote they start after the first blank that follows
  // the name, so a forgotten quote costs only the file extension.
  const std::size_t nameEnd = at;
  const std::size_t closingQuote = at < text.size() && text[at] == '.' ? text.find('\'', at)
                                   : at < text.size()                  ? at
                                                                       : kNpos;
  std::string_view attributes;
  if (closingQuote != kNpos) {
    if (closingQuote + 2 <= text.size()) attributes = text.substr(closingQuote + 2);
  } else {
    const std::size_t blank = text.find(' ', nameEnd);
    if (blank != kNpos) attributes = text.substr(blank + 1);
  }
  sink.writeText("\" ");
  sink.writeText(attributes);
  sink.writeText(">");
}

void writeLink(std::string_view tag, IpfSink &sink) {
  constexpr std::string_view kRefid = "refid=";
  sink.writeText("<A HREF=\"#");
  sink.writeText(identifierAt(tag, tag.find(kRefid) + kRefid.size()));
  sink.writeText("\">");
}

void writeHighlight(char digit, bool closing, IpfSink &sink) {
  // Styles 5, 6 and 7 (colours) have no HTML form here.
  static constexpr std::string_view kOpen[] = {"<I>", "<B>", "<B><I>",  "<TT>",   "",
                                               "",    "",    "<TT><B>", "<TT><I>"};
  static constexpr std::string_view kClose[] = {"</I>", "</B>", "</I></B>",  "</TT>",    "",
                                                "",     "",     "</B></TT>", "</I></TT>"};
  const int style = digit - '1';
  if (style < 0 || style > 8) return;
  sink.writeText(closing ? kClose[style] : kOpen[style]);
}

void writeComment(std::string_view line, IpfSink &sink) {
  sink.writeText("<! ");
  sink.writeText(line.substr(2));
  sink.writeText(" >");
}

void writeTitle(std::string_view line, IpfSink &sink) {
  sink.writeText("<HR><H1>");
  sink.writeText(line.substr(std::string_view(":title.").size()));
  sink.writeText("</H1><HR>");
}

void writeUmlaut(char letter, IpfSink &sink) {
  const char text[] = {'&', letter, 'u', 'm', 'l', ';'};
  sink.writeText(std::string_view(text, sizeof text));
}

}  // namespace kelpo::helpxlat
