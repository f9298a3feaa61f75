/*
 * Turns a refusal case and a file name into the sentence the user reads. The constructor builds
 * that sentence once and keeps it as bytes, so what() has nothing left to compute, while
 * errorDescription() composes it afresh on each call. Figures in the messages come from
 * AttachmentLimits, so changing a limit changes its message too.
 */
#include "documents/AttachmentLoadError.h"

#include "documents/AttachmentLimits.h"

// m_what must stay declared after m_case and m_name: members are initialised in declaration order,
// and errorDescription() reads the other two.
AttachmentLoadError::AttachmentLoadError(Case what, QString name)
    : m_case(what), m_name(std::move(name)), m_what(errorDescription().toUtf8()) {}

QString AttachmentLoadError::errorDescription() const {
    const QString quoted = QStringLiteral("\u00BB") + m_name + QStringLiteral("\u00AB");
    switch (m_case) {
    case Case::unreadable:
        return quoted + QStringLiteral(" ließ sich nicht lesen.");
    case Case::noText:
        return quoted + QStringLiteral(" enthält keinen lesbaren Text (vielleicht ein eingescanntes PDF \u2013 "
                                       "als Bild anhängen hilft).");
    case Case::unsupported:
        return quoted + QStringLiteral(": Dieses Format kann ich nicht lesen. Tabellen bitte als CSV exportieren, "
                                       "Präsentationen als PDF.");
    case Case::pagesUnreadable:
        return quoted + QStringLiteral(": Diese Pages-Datei enthält keine lesbare Vorschau. Bitte in Pages über "
                                       "Ablage \u2192 Exportieren als Word oder PDF speichern.");
    // The limit is in bytes: 256 * 1024 * 1024 divided by 1024 * 1024 shows 256. arg() applies to
    // the literal alone, before the name is joined on, so a file name containing "%1" stays as it
    // is.
    case Case::tooLarge:
        return quoted + QStringLiteral(" ist zu groß zum Lesen (mehr als %1 MB).")
                            .arg(AttachmentLimits::maxFileBytes / (1024 * 1024));
    case Case::tableTooLarge:
        return quoted + QStringLiteral(" ist als Tabelle zu groß zum Lesen (mehr als %1 MB).")
                            .arg(AttachmentLimits::maxTableBytes / (1024 * 1024));
    // This limit is already in megabytes, hence no division.
    case Case::imageTooLarge:
        return quoted + QStringLiteral(" ist als Bild zu groß zum Lesen (braucht entpackt mehr als %1 MB). Eine "
                                       "verkleinerte Kopie lässt sich anhängen.")
                            .arg(AttachmentLimits::maxImageMegabytes);
    // count() gives 30 because the constant is in seconds; in another unit the sentence would be
    // wrong.
    case Case::tooLong:
        return quoted + QStringLiteral(" ist zu lang zum Lesen (mehr als %1 Sekunden).")
                            .arg(AttachmentLimits::pdfTextBudget.count());
    case Case::missing:
        return quoted + QStringLiteral(" gibt es nicht.");
    case Case::notPermitted:
        return quoted + QStringLiteral(" darf ich nicht lesen (keine Leseberechtigung).");
    case Case::notAFile:
        return quoted + QStringLiteral(" ist keine Datei, sondern etwa eine Pipe oder ein Gerät.");
    case Case::folder:
        return quoted + QStringLiteral(" ist ein Ordner. Bitte die Dateien darin einzeln anhängen.");
    case Case::notText:
        return quoted + QStringLiteral(": Diese Art von Datei kann ich nicht lesen. Lesen kann ich Text-, PDF-, Word-, "
                                       "OpenDocument-Text-, RTF-, CSV- und Bilddateien.");
    case Case::recognitionUnavailable:
        return quoted + QStringLiteral(" ließ sich nicht lesen: Die Texterkennung ist nicht verfügbar (das Hilfsprogramm "
                                       "velmora-render-page fehlt oder funktioniert nicht). Velmora neu zu installieren "
                                       "hilft.");
    }
    // Every enumerator returns above. Without a default label, compilers can warn when a new case
    // has no message.
    return quoted;
}

const char* AttachmentLoadError::what() const noexcept {
    // The pointer is valid only as long as this exception object lives.
    return m_what.constData();
}
