#ifndef UITRANSLATOR_H
#define UITRANSLATOR_H

// Form texts are Chinese sources. A window renders them in the UI language by
// installing that language's translator file beside the program only while it
// retranslates; afterwards the translator is removed again, so no window's
// texts change behind its back.

#include <QString>

#include <functional>

namespace uiTranslator {

// "kiv_English.qm" for "english", "kiv_Russian.qm" for "russian" and
// "kiv_Chinese.qm" for every other tag (tags compared exactly).
QString fileNameFor(const QString &language);

// The application folder followed by "/" and fileNameFor(language).
QString filePathFor(const QString &language);

// Loads the language's file, installs it while `retranslate` runs and removes
// it again. `retranslate` runs also when the file does not load (the texts
// then stay the Chinese sources). Returns whether the file loaded.
bool applyWith(const QString &language, const std::function<void()> &retranslate);

// The same with the translator file given by its path.
bool applyFile(const QString &path, const std::function<void()> &retranslate);

} // namespace uiTranslator

#endif // UITRANSLATOR_H
