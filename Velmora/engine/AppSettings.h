#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <memory>

// The user's settings for the conversation, written through to the settings file on
// every assignment (also when the value is unchanged); a change is announced only when
// the value differs.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString instructions READ instructions WRITE setInstructions NOTIFY instructionsChanged)
    Q_PROPERTY(bool useTools READ useTools WRITE setUseTools NOTIFY useToolsChanged)
    Q_PROPERTY(bool useWiki READ useWiki WRITE setUseWiki NOTIFY useWikiChanged)
    Q_PROPERTY(bool useWeb READ useWeb WRITE setUseWeb NOTIFY useWebChanged)
    Q_PROPERTY(bool autoUpdate READ autoUpdate WRITE setAutoUpdate NOTIFY autoUpdateChanged)
    Q_PROPERTY(bool useLocation READ useLocation WRITE setUseLocation NOTIFY useLocationChanged)

public:
    static const QString defaultInstructions;

    static AppSettings& shared();
    // Reads the given settings file; the shared instance uses the user's own.
    explicit AppSettings(const QString& settingsFile, QObject* parent = nullptr);
    ~AppSettings() override;

    QString instructions() const { return m_instructions; }
    bool useTools() const { return m_useTools; }
    bool useWiki() const { return m_useWiki; }
    bool useWeb() const { return m_useWeb; }
    bool autoUpdate() const { return m_autoUpdate; }
    bool useLocation() const { return m_useLocation; }
    // Whether the last write reached the settings file.
    bool writeFailed() const { return m_writeFailed; }

    void setInstructions(const QString& instructions);
    void setUseTools(bool on);
    void setUseWiki(bool on);
    void setUseWeb(bool on);
    void setAutoUpdate(bool on);
    void setUseLocation(bool on);

signals:
    void instructionsChanged();
    void useToolsChanged();
    void useWikiChanged();
    void useWebChanged();
    void autoUpdateChanged();
    void useLocationChanged();
    void writeFailedChanged();

private:
    using Signal = void (AppSettings::*)();
    void assignSwitch(bool& field, const QString& key, bool on, Signal changed);
    void announceIfChanged(bool changed, Signal signal);
    void noteWrite(bool written);

    std::unique_ptr<QSettings> m_settings;
    QString m_instructions;
    bool m_useTools;
    bool m_useWiki;
    bool m_useWeb;
    bool m_autoUpdate;
    bool m_useLocation;
    bool m_writeFailed = false;
};
