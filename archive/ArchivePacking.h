#pragma once
// Versions go in as loose objects, a file each; every PackEvery versions they are packed into
// one file with deltas between versions (as `git gc` would), which keeps a station's hundred
// versions small on disk and its history quick to read.

struct git_repository;

namespace ArchivePacking {

inline constexpr int PackEvery = 50;

// Packs the objects of the versions recorded since the last pack once there are PackEvery
// of them, then removes the loose copies that are in a pack. Never fails: a pack that cannot
// be made leaves the objects loose, which git reads as well.
void packIfDue(git_repository* repo);

} // namespace ArchivePacking
