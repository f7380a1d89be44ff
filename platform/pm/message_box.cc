/*
 * Decodes a message box style word by masking it: the low four bits pick the button set, the next
 * four the icon and the four above those the default button.
 */
#include "message_box.h"

namespace kelpo::pm {
namespace {

constexpr ULONG kButtonMask = 0x000F;
constexpr ULONG kIconMask = 0x00F0;
constexpr ULONG kDefaultMask = 0x0F00;

constexpr MessageBoxButton kYes{"yes", "Yes", MBID_YES};
constexpr MessageBoxButton kNo{"no", "No", MBID_NO};
constexpr MessageBoxButton kOk{"ok", "OK", MBID_OK};
constexpr MessageBoxButton kCancel{"cancel", "Cancel", MBID_CANCEL};

}  // namespace

std::vector<MessageBoxButton> messageBoxButtons(ULONG style) {
  switch (style & kButtonMask) {
    case MB_OKCANCEL: return {kOk, kCancel};
    case MB_YESNO: return {kYes, kNo};
    case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
    default: return {kOk};
  }
}

std::size_t defaultButton(ULONG style) {
  // MB_DEFBUTTON2 is 0x0100, so the masked bits divide to 0, 1 or 2; for example 0x0200 / 0x0100 =
  // 2. An index past this style's buttons, such as 2 with MB_YESNO, falls back to the first
  // button.
  std::size_t index = (style & kDefaultMask) / MB_DEFBUTTON2;
  std::size_t count = messageBoxButtons(style).size();
  return index < count ? index : 0;
}

const char *iconWord(ULONG style) {
  switch (style & kIconMask) {
    case MB_ICONQUESTION: return "Question";
    case MB_ICONEXCLAMATION: return "Warning";
    case MB_ICONASTERISK: return "Information";
    case MB_ICONHAND: return "Error";
    default: return "";
  }
}

}  // namespace kelpo::pm
