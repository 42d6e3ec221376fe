#ifndef SKETRA_HOST_TOSTRELSKINMGR_H_
#define SKETRA_HOST_TOSTRELSKINMGR_H_

#include <QString>

#include "host/ProgramPaths.h"

enum TDialogIconType { dit_Hint, dit_Warning, dit_Error, dit_Ask };

// Read-only skin folders installed beside the program, all below <root>/Skins/Default/. Only builds
// paths: it never creates a folder and never checks that a file exists.
class TOstrelSkinMgr {
 public:
  // `rootPath` is the program's root folder (RootPath() in the real program, anything in tests).
  explicit TOstrelSkinMgr(const QString& rootPath = RootPath());

  // The program-wide instance, rooted at RootPath().
  static TOstrelSkinMgr& Instance();

  // Skin root + "Common/".
  QString CommonPath() const;
  // CommonPath() + "Forms_White/".
  QString FormWhitePath() const;
  // Skin root + "IM/".
  QString IMPath() const;
  // IMPath() + "Icons/".
  QString IconPath() const;
  // IconPath() + "FormIcon.png".
  QString FormIconFile() const { return formIconFile_; }
  // IconPath() + "Hint.png" / "Warning.png" / "Error.png" / "Ask.png".
  QString DialogIconFile(TDialogIconType type) const;
  // Skin root + "2DEditor/".
  QString EditorImgPath() const { return editorImgPath_; }
  // EditorImgPath() + "Cursor/".
  QString CursorPath() const { return cursorPath_; }

 private:
  QString skinRoot_;
  // Looked up often (editor images, cursors, every window icon), so built once.
  QString editorImgPath_;
  QString cursorPath_;
  QString formIconFile_;
};

#endif  // SKETRA_HOST_TOSTRELSKINMGR_H_
