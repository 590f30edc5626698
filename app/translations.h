#pragma once

namespace velmora {

// Qt's own texts (the buttons and labels of the file, folder, colour and font dialogs, the
// standard dialog buttons, the context menus of edit fields) in Japanese, like the rest of
// the program. Installs Qt's Japanese catalogue into the running application once; later
// calls do nothing. Returns whether the catalogue is in place.
bool installJapaneseQtTranslations();

} // namespace velmora
