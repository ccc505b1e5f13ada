#pragma once
// What the file, window and context-menu commands need of the window above them: the file
// dialogs, the import and export options, the file preferences, the recent-files list,
// the window's full-screen, quit and tool windows, and the pop-up menus. The application
// installs its implementation; tests install scripted ones. Until then the quiet one
// answers.

#include "foundation/Installable.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace General {
class Node;
}

// The options of a layer or texture-coordinate import. The tolerance is a distance in
// texture space for a layer matched by UV position; a texture-coordinate import matches
// corners by position, within kPositionShare of the object's largest side.
struct ImportChoice {
    static constexpr float kPositionShare = 1e-4f;
    int matchMode = 0;
    bool isolate = false;
    float tolerance = 0.001f;
};

// The options of a level export.
struct ExportChoice {
    bool perLevelFiles = false;
    bool regenerate = false;
    bool texCoords = true;
};

// One row of a pop-up menu: a separator when the text is empty; a row with sub-rows opens
// a submenu.
struct MenuRow {
    QString text;
    int id = -1;
    bool enabled = true;
    QList<MenuRow> rows;
};

class FileServices : public General::Installable<FileServices> {
public:
    class Quiet;
    virtual ~FileServices() = default;

    // --- dialogs (empty answers: cancelled) -----------------------------------------------
    // The save dialog without its own overwrite question; `chosenFilter` is the filter picked.
    virtual QString GetSaveFileName(const QString &caption, const QString &folder, const QString &filter,
                                    QString &chosenFilter) = 0;
    virtual QString GetOpenFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QStringList GetOpenFileNames(const QString &caption, const QString &folder, const QString &filter) = 0;
    // The modal import options (texture coordinates when `uv`); false unless accepted.
    virtual bool AskImportOptions(bool uv, ImportChoice &choice) = 0;
    // The modal export options; `severalLevels` offers one file per level, `uv` offers texture
    // coordinates. False unless accepted.
    virtual bool AskExportOptions(bool severalLevels, bool uv, ExportChoice &choice) = 0;
    // The pop-up at the global position; the id of the chosen row, -1 when dismissed.
    virtual int ChooseFromMenu(const QList<MenuRow> &rows, const QPoint &globalPosition) = 0;

    // --- preferences ----------------------------------------------------------------------
    virtual QString GetSceneFolder() const = 0;
    virtual void SetSceneFolder(const QString &folder) = 0;
    virtual QString GetExportFolder() const = 0;
    // Whether a save keeps the replaced file as ".bak".
    virtual bool KeepsBackup() const = 0;
    // Whether scene files are zip archives.
    virtual bool CompressesScenes() const = 0;

    // --- main window ----------------------------------------------------------------------
    virtual void AddRecentFile(const QString &file) = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void Quit() = 0;
    virtual void ShowTextureBake() = 0;
    // A new displacement operation on the active object, shown in the Properties window.
    virtual void ShowMeshDisplace() = 0;
    // A properties window for the node's page ("Camera", "Geometry", ...), locked to the
    // node when asked.
    virtual void ShowProperties(const QString &type, General::Node *node, bool lock) = 0;
    // The material's attributes in a floating panel.
    virtual void EditMaterial(General::Node *material) = 0;
};

// No window: every dialog cancelled, no folders kept, scene files compressed, and every
// window call does nothing.
class FileServices::Quiet : public FileServices {
public:
    QString GetSaveFileName(const QString &, const QString &, const QString &, QString &) override { return {}; }
    QString GetOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList GetOpenFileNames(const QString &, const QString &, const QString &) override { return {}; }
    bool AskImportOptions(bool uv, ImportChoice &choice) override { return false; }
    bool AskExportOptions(bool severalLevels, bool uv, ExportChoice &choice) override { return false; }
    int ChooseFromMenu(const QList<MenuRow> &rows, const QPoint &globalPosition) override { return -1; }
    QString GetSceneFolder() const override { return {}; }
    void SetSceneFolder(const QString &folder) override {}
    QString GetExportFolder() const override { return {}; }
    bool KeepsBackup() const override { return false; }
    bool CompressesScenes() const override { return true; }
    void AddRecentFile(const QString &file) override {}
    void ToggleFullScreen() override {}
    void Quit() override {}
    void ShowTextureBake() override {}
    void ShowMeshDisplace() override {}
    void ShowProperties(const QString &type, General::Node *node, bool lock) override {}
    void EditMaterial(General::Node *material) override {}
};

inline FileServices &FileHost() { return FileServices::Get(); }
