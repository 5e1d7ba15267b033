#pragma once

#include <sys/stat.h>

namespace glyphor {

// Gives the file open at to what the file open at from has (described by fromInfo): its
// owner and group, its extended attributes (its ACL among them) and its mode. False when
// any of it cannot be given, as when the process may not give the file to another user or a
// group it is not in, or may not set an attribute; the file then has only part of it.
// Attributes that to has and from lacks, as an ACL inherited from the folder, are removed.
// File capabilities are not given: writing into a file drops them too.
bool carryMetadata(int from, const struct stat& fromInfo, int to);

}  // namespace glyphor
