#pragma once
// A failure of the archive itself (a damaged repository, a full disk, a refusing remote),
// as opposed to one of the station's data.

#include "base/Failure.h"

class ArchiveFailure : public Failure {
public:
    using Failure::Failure;
};
