#pragma once
// The controller link and the configuration record.

#include "Failure.h"
#include "LineConstants.h"
#include "PortNames.h"
#include "TTerminal.h"
#include "TTerminalCommand.h"
#include "TTerminalConfig.h"
#include "TTerminalLink.h"
