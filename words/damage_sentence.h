#pragma once
// What the two programs say about a pass.dat that was read but is damaged (a
// partial block at its end, fields without an end): when it is found, when a
// change to it is refused, and when its copy could not be kept.

#include "data_file.h"
#include "failure_sentence.h"
#include "status.h"

#include <string>

// `read` found damage (IsDamaged). The window says what cannot be read and
// names the copy it will keep before the next save (`copyName`); an error
// line (wardlock-cli check's last) names the kinds of damage alone:
// "./pass.dat is damaged: a partial block at the end, fields without terminator".
std::string DamagedFileSentence(const std::string& file, const DataFileResult& read, ShownIn where,
                                const std::string& copyName = {});

// wardlock-cli leaves a damaged file to its user; `untouched` ends the
// sentence ("nothing was imported"), `checker` is the command that tells how.
std::string DamagedFileRefusedSentence(const std::string& file, const std::string& untouched,
                                       const std::string& checker = "wardlock-cli check");

// The window's save stops: the copy of the damaged file could not be kept as
// `copyName` (`kept`, a failure).
std::string DamagedCopyFailedSentence(const std::string& file, const std::string& copyName,
                                      const Status& kept);

// The copy of the damaged file was kept, but not as `told` (the name the
// message at load gave), which another file had taken: as `kept`.
std::string DamagedCopyMovedSentence(const std::string& file, const std::string& told,
                                     const std::string& kept);
