#pragma once

#include "core/string.h"

// The texts the file dialogs are given, built without Windows.

namespace vexa {

// The file type list of a file dialog, from lines separated by LF, each a description
// and a comma-separated pattern list joined by one tab: for every such line in order,
// "description (patterns)" and the patterns with ";" for ",", each followed by a tab,
// which the caller turns into the zero that ends each text of the list. A line with no
// tab or more than one contributes nothing; null counts as empty. A CR stays part of
// the text around it.
core::string fileDialogFilter(const char* filter);

// The folder a file dialog opens in, with every "/" made "\"; null counts as empty.
core::string fileDialogFolder(const char* start);

}  // namespace vexa
