#pragma once
// The modal dialog a first start shows: the settings folder and the application data
// folder, accepted when both exist and a file can be made in each. A refusal is told once:
// OK again on the same folders goes on with them, and the start then falls back and tells
// what it cannot write, so a folder that cannot be made does not hold the start for good.

#include <QDialog>

class QLineEdit;

namespace GUI {

class PathPreferences : public QDialog {
    Q_OBJECT

public:
    PathPreferences(QWidget *parent, const QString &settingsFolder, const QString &dataFolder);

    QString GetSettingsFolder() const;
    QString GetDataFolder() const;

public slots:
    void OnSetSettingsPath();
    void OnSetDataPath();
    // Checks both folders; a refusal not yet told is a message and the dialog stays open
    // with the input.
    void OnOK();

private:
    QLineEdit *m_pSettings;
    QLineEdit *m_pData;
    QString m_sTold;  // the folders and the refusal last told
};

}  // namespace GUI
