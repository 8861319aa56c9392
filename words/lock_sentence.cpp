/*
 * Builds one sentence that names the kept copy twice, the second time as the command's argument.
 */
#include "lock_sentence.h"

std::string UnsavedCopySentence(const std::string& dataFile, const std::string& kept) {
    return kept +
           " holds changes that were not saved when Wardlock was closed while locked: " + dataFile +
           " had changed meanwhile. To bring them into " + dataFile + ", run: wardlock-cli merge " +
           kept;
}
