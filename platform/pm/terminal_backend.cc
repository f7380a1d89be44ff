// The terminal back end.
#include <memory>
#include <string>

#include "backend.h"
#include "session.h"

namespace kelpo::pm {
namespace {

class TerminalBackend : public Backend {
 public:
  std::string unavailableReason() override {
    return "kelpo pm: no terminal for the dialog; set KELPO_PM_SCRIPT to run it from a script";
  }
  void dialogOpened(const Dialog &) override {}
  void dialogInitialised(const Dialog &) override {}
  void dialogDismissed(const Dialog &) override {}
  std::vector<UserAction> nextActions(Dialog &) override { return {{}}; }
  ULONG messageBox(const std::string &, const std::string &, ULONG) override { return MBID_ERROR; }
  bool fileDialog(FILEDLG &) override { return false; }
  void shutdown() override {}
};

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend() { return std::make_unique<TerminalBackend>(); }

}  // namespace kelpo::pm
