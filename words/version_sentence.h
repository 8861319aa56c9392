#pragma once
// What wardlock-cli says about the versions of pass.dat kept on this computer
// (store/file_versions.h): the lines of `versions`, and the question, the
// refusals and the note of `restore`. Error lines and notes, in UTF-8.

#include "file_versions.h"
#include "status.h"

#include <cstddef>
#include <string>

// One line of the list, N first, the time by the local clock:
//   " 3  2027-01-03 17:10:02   12 entries  saved by wardlock-cli"
// and "  (pass.dat now)" after the version `file` holds now.
std::string VersionLine(const std::string& file, std::size_t number, const KeptVersion& version,
                        bool current);

// "no version of pass.dat is kept on this computer"
std::string NoVersionsSentence(const std::string& file);

// "there is no version 7 of pass.dat: 3 are kept (wardlock-cli versions lists them)"
std::string NoSuchVersionSentence(const std::string& file, std::size_t number, std::size_t kept);

// "pass.dat is version 2 already; nothing was restored"
std::string AlreadyThatVersionSentence(const std::string& file, std::size_t number);

// "version 3 of pass.dat": what the sentences below and the password prompt name.
std::string VersionName(const std::string& file, std::size_t number);

// "version 3 of pass.dat could not be read: …; nothing was restored"
std::string VersionUnreadableSentence(const std::string& file, std::size_t number,
                                      const std::string& reason);

// "Restore version 3 of pass.dat (12 entries, saved by wardlock-cli on
// 2027-01-03 17:10:02)? [y/N] "
std::string RestoreQuestion(const std::string& file, std::size_t number,
                            const KeptVersion& version);

// "version 3 of pass.dat restored (12 entries); the file it replaced is kept
// as a version too", with "; pass.dat now opens with that version's master
// password" when it was sealed under another one.
std::string RestoredSentence(const std::string& file, std::size_t number,
                             const KeptVersion& version, bool otherPassword);
