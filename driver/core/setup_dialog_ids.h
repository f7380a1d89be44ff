// The ids of the setup dialog's template and of its entry fields; the
// buttons are DID_OK ("Okay") and DID_CANCEL ("Cancel").
#pragma once

namespace kelpo::driver {

constexpr unsigned long kSetupDialogId = 10000;
constexpr unsigned long kSetupDatabaseField = 10001;
constexpr unsigned long kSetupHostField = 10002;
constexpr unsigned long kSetupUserField = 10003;

}  // namespace kelpo::driver
