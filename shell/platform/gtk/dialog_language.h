#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_texts.h"

namespace tessmora::platform::gtk {

// The system's languages, most wanted first, as language tags.
std::vector<std::string> systemLanguages();

// Finds the language a dialog of the shell speaks as it opens: the studio's, which its page declares as the
// document's language, read in a script world of the shell's own (the page's scripts can neither see nor change
// what it runs), from a page of `pageOrigin` only; the system's otherwise. `done` is called once, on the main
// thread, possibly before this returns.
void findDialogLanguage(WebKitWebView* view, const std::string& pageOrigin,
                        std::function<void(dialogs::Language)> done);

}  // namespace tessmora::platform::gtk
