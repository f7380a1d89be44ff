#include "ipf_tags.h"

#include <cstddef>
#include <string>

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

// An identifier ends at the first blank, "." or the end of the text.
std::string_view IdentifierAt(std::string_view text, std::size_t start) {
  std::string_view rest = text.substr(start);
  return rest.substr(0, rest.find_first_of(" ."));
}

}  // namespace

void WriteHeading(std::string_view line, IpfSink &sink) {
  const char level = line[2];
  const std::size_t equals = line.find('=');
  if (equals != npos) {
    const std::string_view id = IdentifierAt(line, equals + 1);
    sink.Text("<A NAME=\"");
    sink.Contents(std::string(2 * static_cast<std::size_t>(level - '0'), ' '));
    sink.Contents("<A HREF=\"#");
    sink.Text(id);
    sink.Contents(id);
    sink.Text("\">");
    sink.Contents("\">");
  }
  // The scanner only matches heading lines that hold a period.
  const std::string_view title = line.substr(line.find('.') + 1);
  const char level_text[] = {level, '\0'};
  sink.Text("<H");
  sink.Text(level_text);
  sink.Text(">");
  sink.Text(title);
  sink.Text("</H");
  sink.Text(level_text);
  sink.Text(">");
  sink.Contents(title);
  sink.Contents("</A>\n");
}

void WriteImage(std::string_view tag, IpfSink &sink) {
  const std::string_view text = tag.substr(0, tag.size() - 1);  // the final "."
  const std::size_t quote = text.find('\'');
  if (quote == npos) return;

  sink.Text("<IMG SRC=\"");
  std::size_t at = quote + 1;
  std::string name;
  while (at < text.size() && text[at] != '.' && text[at] != '\'') {
    name += text[at] == '\\' ? '/' : text[at];
    ++at;
  }
  sink.Text(name);
  sink.Text(".gif");

  // The attributes start past the closing quote and the blank after it.
  // Without a closing quote they start after the first blank that follows
  // the name, so a forgotten quote costs only the file extension.
  const std::size_t name_end = at;
  const std::size_t closing_quote = at < text.size() && text[at] == '.' ? text.find('\'', at)
                                    : at < text.size()                  ? at
                                                                        : npos;
  std::string_view attributes;
  if (closing_quote != npos) {
    if (closing_quote + 2 <= text.size()) attributes = text.substr(closing_quote + 2);
  } else {
    const std::size_t blank = text.find(' ', name_end);
    if (blank != npos) attributes = text.substr(blank + 1);
  }
  sink.Text("\" ");
  sink.Text(attributes);
  sink.Text(">");
}

void WriteLink(std::string_view tag, IpfSink &sink) {
  constexpr std::string_view kRefid = "refid=";
  sink.Text("<A HREF=\"#");
  sink.Text(IdentifierAt(tag, tag.find(kRefid) + kRefid.size()));
  sink.Text("\">");
}

void WriteHighlight(char digit, bool closing, IpfSink &sink) {
  // Styles 5, 6 and 7 (colours) have no HTML form here.
  static constexpr std::string_view kOpen[] = {"<I>", "<B>", "<B><I>",  "<TT>",   "",
                                               "",    "",    "<TT><B>", "<TT><I>"};
  static constexpr std::string_view kClose[] = {"</I>", "</B>", "</I></B>",  "</TT>",    "",
                                                "",     "",     "</B></TT>", "</I></TT>"};
  const int style = digit - '1';
  if (style < 0 || style > 8) return;
  sink.Text(closing ? kClose[style] : kOpen[style]);
}

void WriteComment(std::string_view line, IpfSink &sink) {
  sink.Text("<! ");
  sink.Text(line.substr(2));
  sink.Text(" >");
}

void WriteTitle(std::string_view line, IpfSink &sink) {
  sink.Text("<HR><H1>");
  sink.Text(line.substr(std::string_view(":title.").size()));
  sink.Text("</H1><HR>");
}

void WriteUmlaut(char letter, IpfSink &sink) {
  const char text[] = {'&', letter, 'u', 'm', 'l', ';'};
  sink.Text(std::string_view(text, sizeof text));
}
