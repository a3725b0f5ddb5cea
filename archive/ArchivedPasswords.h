#pragma once
// The archive goes to the team's remote, so by default its versions keep no passwords: the
// administrator's and the operator's are a fixed mark in station.cfg and in the image alike.
// "[archive] passwords=keep" in the settings file keeps them, for restores that are whole.
// A write of a version puts back the passwords the controller holds.

#include "record/TTerminalConfig.h"

namespace ArchivedPasswords {

// Stands for a password the archive did not keep; never sent to a controller.
inline const QByteArray Mark = QByteArrayLiteral("********");

// The configuration with both passwords replaced by Mark.
TTerminalConfig withoutPasswords(TTerminalConfig config);

// True when a password of the record is Mark.
bool hasMark(const TTerminalConfig& record);

// Before a write of the record to the controller whose configuration is controller: each
// password that is Mark becomes the controller's. Raises Failure, changing nothing, when
// the controller holds none to keep (new or reset): the user must give them.
void keepControllerPasswords(TTerminalConfig& record, const TTerminalConfig& controller);

// For a comparison of a version with another configuration: each password of one side that
// is Mark takes the other side's, so that what the archive left out is no difference.
void matchForComparison(TTerminalConfig& one, TTerminalConfig& other);

} // namespace ArchivedPasswords
