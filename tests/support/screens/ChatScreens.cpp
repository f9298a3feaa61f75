// Shows the app's window with a sample conversation, for screenshots under Xvfb
// (scripts/screenshots). Usage: velmora-screens
// empty|answer|error|pictures|attachment|chips|scanning|nomodel|setaside|history|settings|form|
// wide|long|translator|memory|picker|splash|barerror|focus|focuschip|focuschat|focustile
// [--dark] [--theme NAME] [--at MS]
// [--top] [--size WxH] [--font POINTS]
// ("splash" holds the splash at MS milliseconds after its start, 1600 by default; "long"
// opens a chat of 500 messages, and with --top scrolls it to its beginning; "form" shows the
// settings form; "wide" a chat with a long memory name and a message with seven files;
// "chips" more files waiting than the bar is wide; "scanning" a scan searching for its
// scanner; "barerror" an answer that could not be read aloud, "focus" the microphone reached
// by Tab; "focuschip", "focuschat" and "focustile" a chip, a saved chat and the core
// knowledge's tile reached by the keyboard; --font sets the desktop's font size).
#include "ui/theme/AppTheme.h"
#include "app/RootView.h"
#include "app/SplashView.h"
#include "documents/ImageMaker.h"
#include "documents/PngPicture.h"
#include "engine/AppSettings.h"
#include "engine/ChatModel.h"
#include "engine/ModelErrors.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/store/DataFolder.h"
#include "platform/store/UserDefaults.h"
#include "support/DarkDesktop.h"
#include "translator/Speaker.h"
#include "translator/TranslatorModel.h"
#include "translator/TranslatorView.h"
#include "ui/FocusRing.h"
#include "ui/GlassTile.h"
#include "ui/ThemePicker.h"
#include "ui/chat/ChatHeader.h"
#include "ui/ClearScroller.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/EmptyChatState.h"
#include "ui/chat/AttachmentChip.h"
#include "ui/chat/SavedChatRow.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/VoiceControls.h"
#include "ui/chat/MessageList.h"
#include "ui/memory/ContextView.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// The day is fixed at 3 March 2025 and the caller gives only the time, so a scene built from these
// messages shows the same dates whenever it runs. fillHistory dates its messages itself, relative
// to now.
ChatMessage message(bool isUser, const QString& text, const QTime& time) {
    ChatMessage made(isUser, text);
    made.date = QDateTime(QDate(2025, 3, 3), time);
    return made;
}

// Fills the chat for the answer, focus and barerror scenes: one question with a file, and one
// answer carrying a table, tool lines, a generated file and suggestions for the core knowledge at
// once. A change here shows in all three scenes.
void fillAnswer(ChatModel& model) {
    ChatMessage question = message(true, QStringLiteral("What do the three electricity plans cost per month at 300 kWh?"),
                                   QTime(9, 41));
    question.attachments = {{QStringLiteral("tariffs.csv"), QStringLiteral("tablecells")}};
    ChatMessage answer = message(false,
        QStringLiteral("Here are the **three plans** from *tariffs.csv*, cheapest first. The fixed fee is charged "
                       "`monthly`; all prices include VAT.\n\nSpot prices change every hour, so the *Rörligt* plan "
                       "can end up cheaper in summer.\n\n[Energimarknadsinspektionen](https://www.ei.se/konsument) "
                       "· www.elpriskollen.se"),
        QTime(9, 42));
    // Each row has as many cells as there are column titles. The month is the fixed fee plus 300
    // kWh at the plan's price: 39 + 300 × 1.42 = 465, 45 + 300 × 1.55 = 510 and 0 + 300 × 1.79 =
    // 537. The calculator line in the tools below repeats the first sum, so change them together.
    answer.table = TableData{QStringLiteral("Plans"),
                             {QStringLiteral("Plan"), QStringLiteral("Fixed fee"), QStringLiteral("Per kWh"), QStringLiteral("Month")},
                             {{QStringLiteral("Rörligt"), QStringLiteral("39 kr"), QStringLiteral("1,42 kr"), QStringLiteral("465 kr")},
                              {QStringLiteral("Fast 1 år"), QStringLiteral("45 kr"), QStringLiteral("1,55 kr"), QStringLiteral("510 kr")},
                              {QStringLiteral("Fast 3 år"), QStringLiteral("0 kr"), QStringLiteral("1,79 kr"), QStringLiteral("537 kr")}}};
    answer.tools = {QStringLiteral("Tabelle aus Datei berechnet: tariffs.csv"),
                    QStringLiteral("Websuche: Strompreise Malmö (5 Treffer)"),
                    QStringLiteral("Seite gelesen: https://www.ei.se/konsument"),
                    QStringLiteral("Rechner: 39 + 300 × 1,42 = 465")};
    // The data is just the eight bytes of a PDF signature with no pages behind them, as the scene
    // shows the file but does not open it.
    answer.files = {GeneratedFile{.name = QStringLiteral("Plans.pdf"), .data = QByteArray("%PDF-1.4"), .format = ExportFormat::pdf}};
    answer.coreSuggestions = {QStringLiteral("Lives in Malmö."), QStringLiteral("Uses about 300 kWh a month.")};
    model.setContextStatus(QStringLiteral("Memory loaded: Household (3 notes, 120/2000)"));
    model.setMessages({question, answer});
}

// Saved chats of the last days, one of them with a memory window of its own.
void fillHistory() {
    // The window and its notes come first, because the first chat saved below refers to the window
    // by its id.
    ContextStore& store = ContextStore::shared();
    const ContextWindow household = *store.createWindow(QStringLiteral("Household"), 2000);
    store.replaceAllNotes(household, {{QStringLiteral("Uses about 300 kWh a month."), 9},
                                      {QStringLiteral("Lives in Malmö."), 6}});
    // Ages are counted back from now, so the list looks alike on any day. Close to midnight the
    // recent chats change day: at 00:10 the one from 20 minutes ago is dated 23:50 yesterday.
    const QDateTime now = QDateTime::currentDateTime();
    // Saves one question and its answer as a chat of its own, under a fresh id so that no call
    // overwrites another. `when` is the time of the answer; the question is dated 40 seconds
    // earlier, which keeps the pair in order.
    const auto save = [](const QString& question, const QString& answer, const QDateTime& when, const QSet<QUuid>& windows) {
        ChatMessage asked(true, question);
        asked.date = when.addSecs(-40);
        ChatMessage answered(false, answer);
        answered.date = when;
        ChatHistory::shared().save(QUuid::createUuid(), {asked, answered}, windows);
    };
    // The chats are saved out of date order: three days, one day, 20 minutes and two hours ago.
    // The order of these calls is therefore not the order of their ages.
    save(QStringLiteral("Which electricity plan is cheapest at 300 kWh?"),
         QStringLiteral("The **Rörligt** plan: about 465 kr a month, with spot prices that change every hour."),
         now.addDays(-3), {household.id});
    save(QStringLiteral("Translate into Swedish: Good morning"), QStringLiteral("**God morgon!**"), now.addDays(-1), {});
    // In the saved text the doubled backslashes are single ones, so it holds Markdown escapes such
    // as \( and \*. Together with the check mark and the long sentence they try how a row previews
    // awkward text.
    save(QStringLiteral("Erinnere mich an die Mülltonnen"),
         QStringLiteral("Erledigt ✔ \\(1476358788189\\): Die Erinnerung »Mülltonnen rausstellen« steht für Donnerstag "
                        "um 19 Uhr in deiner Liste \\*Haushalt\\*. Ich habe außerdem nachgesehen, dass die Abholung "
                        "am Freitag wegen des Feiertags einen Tag später kommt, und dir das notiert."),
         now.addSecs(-20 * 60), {});
    save(QStringLiteral("How does a heat pump work?"),
         QStringLiteral("It moves heat from the outside air into the house, like a fridge working in reverse. A "
                        "compressor raises the temperature of a refrigerant, which then warms the water of the heating."),
         now.addSecs(-2 * 3600), {});
}

// The theme swatches on a glass tile over the chat, where a settings panel shows them.
void showThemePicker(ChatView& chat) {
    // The chat is the tile's parent: it owns the tile and shows it along with itself, as this runs
    // before the window is shown.
    auto* tile = new GlassTile(22, std::nullopt, &chat);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 14, 14, 14);
    column->addWidget(new ThemePicker(tile));
    // The picker has to be in the layout by now, since the height comes from the size hint. The
    // width is that of the default window less a margin on both sides, 720 - 2 × 12 = 696; it does
    // not follow --size.
    tile->setGeometry(12, 70, 696, tile->sizeHint().height());
}

// A picture folder of six coloured photos, the photo library of this scene.
QStringList writePhotos(const QString& folder) {
    // Paints one photo for each colour and returns their ids, which are paths relative to
    // `folder`. fillPictures makes the same folder the photo library's, so that the ids can be
    // resolved there.
    const QColor colours[] = {QColor(0x2e, 0x86, 0xab), QColor(0xf6, 0xae, 0x2d), QColor(0x86, 0xbb, 0xd8),
                              QColor(0x33, 0x65, 0x81), QColor(0xf2, 0x64, 0x19), QColor(0x7a, 0x9e, 0x7e)};
    QStringList ids;
    int index = 0;
    for (const QColor& colour : colours) {
        QImage photo(320, 240, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 240);
        sky.setColorAt(0, colour.lighter(150));
        sky.setColorAt(1, colour.darker(140));
        painter.fillRect(photo.rect(), sky);
        painter.setBrush(colour.lighter(190));
        painter.setPen(Qt::NoPen);
        // The disc moves 30 pixels to the right with each photo, from x = 90 to x = 240 for the
        // sixth. With its radius of 34 it ends at 274, inside the 320 pixels of the picture.
        painter.drawEllipse(QPoint(90 + 30 * index, 80), 34, 34);
        // Painting has to end before the image is saved.
        painter.end();
        // The index goes up here, after the disc was placed with it, so the files are IMG_100.jpg
        // to IMG_105.jpg.
        const QString id = QStringLiteral("2025-03-02/IMG_%1.jpg").arg(100 + index++);
        QDir(folder).mkpath(QStringLiteral("2025-03-02"));
        photo.save(folder + u'/' + id, "JPEG", 85);
        ids.append(id);
    }
    return ids;
}

// Paints from back to front, as later shapes cover earlier ones: the sky over the whole square,
// the sea from y = 380 down, the tower standing on that line, then the lamp. Returns the picture
// encoded as PNG, the form in which a message carries a drawn image.
QByteArray drawnLighthouse() {
    QImage image(512, 512, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 512);
    sky.setColorAt(0, QColor(0x1d, 0x35, 0x57));
    sky.setColorAt(1, QColor(0xe6, 0x39, 0x46));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x45, 0x7b, 0x9d));
    painter.drawRect(0, 380, 512, 132);
    painter.setBrush(QColor(0xf1, 0xfa, 0xee));
    // The tower narrows from 60 pixels at the water to 32 at the top. The lamp, centred at y = 150
    // with a radius of 26, reaches down to 176 and so overlaps the tower's top at 170 without a
    // gap.
    painter.drawPolygon(QPolygon({QPoint(226, 380), QPoint(286, 380), QPoint(272, 170), QPoint(240, 170)}));
    painter.setBrush(QColor(0xff, 0xd1, 0x66));
    painter.drawEllipse(QPoint(256, 150), 26, 26);
    painter.end();
    return *PngPicture::of(image);
}

// Three exchanges: a drawn picture, a picture that could not be made, and photos from the library.
// `folder` has to outlast the window, because the photo message holds ids and not the pictures
// themselves; main keeps the temporary folder for that.
void fillPictures(ChatModel& model, const QString& folder) {
    // The library is pointed at the folder before any message with photo ids reaches the model.
    UserDefaults::write(*UserDefaults::open(), PhotoLibrary::folderKey, folder);
    ChatMessage photosAnswer = message(false, QStringLiteral("**6 photos** yesterday:"), QTime(18, 6));
    photosAnswer.photoIDs = writePhotos(folder);
    photosAnswer.tools = {QStringLiteral("Fotos: yesterday (6)")};
    ChatMessage drawn = message(false, QStringLiteral("Here's your image: **a lighthouse at dusk**"), QTime(18, 4));
    drawn.imageData = {drawnLighthouse()};
    drawn.tools = {QStringLiteral("Bild: a lighthouse at dusk")};
    ChatMessage notHere = message(false, QStringLiteral("No image generator is installed on this computer, so I can't "
                                                        "create pictures."),
                                  QTime(18, 5));
    notHere.tools = {QStringLiteral("Bild: kein Bildgenerator auf diesem Computer")};
    // The answers were built in another order than they appear. This list sets the order of the
    // chat, and its times have to rise with it, from 18:03 to 18:06.
    model.setMessages({message(true, QStringLiteral("Draw me a lighthouse at dusk"), QTime(18, 3)), drawn,
                       message(true, QStringLiteral("Paint me a cat"), QTime(18, 5)), notHere,
                       message(true, QStringLiteral("Show me my photos from yesterday"), QTime(18, 6)), photosAnswer});
}

// A chat bound to a memory window with a long name, and a message with seven files.
void fillWide(ChatModel& model) {
    // The status below is written by hand and not derived from the store: its »1 notes, 9/2000«
    // repeats the one note of size 9 and the limit of 2000 given here, and the window's name
    // stands in it twice. Change them together.
    ContextStore& store = ContextStore::shared();
    const ContextWindow flat = *store.createWindow(QStringLiteral("Flat hunting in Malmö and Lund, spring 25"), 2000);
    store.replaceAllNotes(flat, {{QStringLiteral("Looks for two rooms near the station."), 9}});
    model.setContextStatus(QStringLiteral("Context loaded: Flat hunting in Malmö and Lund, spring 25 (1 notes, "
                                          "9/2000). New notes go into »Flat hunting in Malmö and Lund, spring 25«."));
    ChatMessage question = message(true, QStringLiteral("What do my papers say about the notice period?"), QTime(10, 2));
    for (const char* name : {"rental-agreement-malmo-2025.pdf", "service-charges.pdf", "deposit-receipt.jpg",
                             "handover-report.docx", "house-rules.pdf", "meter-readings-march.csv", "floor-plan.png"})
        question.attachments.append({QString::fromUtf8(name), QStringLiteral("doc.text")});
    ChatMessage answer = message(false, QStringLiteral("Three months, in writing. Call the landlord's office if you want "
                                                       "to move out earlier.\n\n[Call the office](tel:+46401234567)"),
                                 QTime(10, 3));
    answer.tools = {QStringLiteral("Datei: Antwort nur aus der angehängten Datei")};
    model.setMessages({question, answer});
}

// The error is given as finished text and no request is made. failWithoutModel, by contrast, has
// its text made from a GenerationError.
void fillError(ChatModel& model) {
    model.setMessages({message(true, QStringLiteral("Summarise the whole book, chapter by chapter, in detail."), QTime(21, 5))});
    model.setError(QStringLiteral("The conversation no longer fits into the model's context window. Start a new chat "
                                  "and ask again."));
}

// A text file picked with the paperclip, waiting as a chip for the question about it.
void attachFile(ChatModel& model) {
    // The name is fixed, so a second run overwrites the file instead of adding another. It stays
    // in the temporary folder after the program ends.
    const QString path = QDir::temp().filePath(QStringLiteral("velmora-screens-rental-agreement.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("Rental agreement\nThe rent is 950 EUR a month, due on the third working day.\n");
    // Closing writes out the buffered text. Without it the attachment could be read while the file
    // on disk is still empty.
    file.close();
    model.addAttachments({QUrl::fromLocalFile(path)});
    model.setInput(QStringLiteral("When is the rent due? 🏠"));
}

// A file still being read: the bar's reading line with why Send waits.
void readSlowly(ChatModel& model) {
    // Sets the state directly, without a file or a reader. Nothing here turns the loading flag off
    // again, so the reading line stays for as long as the screenshot needs it.
    model.setPending({ChatAttachment{.name = QStringLiteral("rental-agreement-malmo-2025.pdf"),
                                     .kind = ChatAttachment::Kind::text,
                                     .text = QStringLiteral("Rental agreement")}});
    model.setInput(QStringLiteral("When is the rent due?"));
    model.setLoadingAttachments(true);
}

// More files waiting than the input bar is wide.
void attachMany(ChatView& view) {
    // Six files, all given the same kind whatever their ending, since it is their number and the
    // length of their names that matter. The focuschip scene takes the chip at index 2, so keep at
    // least three.
    QList<ChatAttachment> waiting;
    for (const char* name : {"rental-agreement-malmo-2025.pdf", "service-charges.pdf", "deposit-receipt.jpg",
                             "handover-report.docx", "house-rules.pdf", "meter-readings-march.csv"})
        waiting.append({.name = QString::fromUtf8(name), .kind = ChatAttachment::Kind::pdf, .text = QStringLiteral("…")});
    view.model().setPending(waiting);
    view.model().setInput(QStringLiteral("What is the notice period?"));
}

// A scan whose scanner search goes on until it is cancelled, as a search of the network can.
void scanEndlessly(ChatView& view) {
    // The search blocks its thread and looks at the stop token every 50 milliseconds, so a cancel
    // takes effect within about that time. It has no other way out, which holds the searching
    // state on screen. On the thread of the event loop it would freeze the window.
    view.setScanner([](std::stop_token stop) -> std::variant<SaneScanner::Page, SaneScanner::Failure> {
        while (!stop.stop_requested())
            QThread::msleep(50);
        return SaneScanner::Failure::cancelled;
    });
    view.model().setPending({{.name = QStringLiteral("invoice-page-1.pdf"), .kind = ChatAttachment::Kind::pdf,
                              .text = QStringLiteral("…")}});
    // The scan starts through the menu, as a user starts it, once the event loop has run for a
    // moment. It triggers the first entry, so a reordered menu would change what this scene does.
    // With the view as context the timer is dropped should the view go first.
    QTimer::singleShot(300, &view, [&view] { view.inputBar()->scanMenu()->actions().at(0)->trigger(); });
}

// A long chat, then a question that needs the model on a machine without one.
void failWithoutModel(ChatModel& model) {
    // Six answered questions, at 9:10 to 9:15, and then one at 9:30 that gets an error instead of
    // an answer. main makes the scripted model unavailable for the same scene before the window is
    // built, so the app's state and this text agree.
    QList<ChatMessage> messages;
    for (int i = 0; i < 6; ++i) {
        messages.append(message(true, QStringLiteral("How many steps did I walk on day %1?").arg(i + 1), QTime(9, 10 + i)));
        messages.append(message(false, QStringLiteral("I have no access to health data on this computer."), QTime(9, 10 + i)));
    }
    messages.append(message(true, QStringLiteral("What is the capital of Germany?"), QTime(9, 30)));
    model.setMessages(messages);
    model.setError(ModelErrors::description(
        GenerationError(GenerationError::Kind::assetsUnavailable, QStringLiteral("no model file"))));
}

// A saved chat of 500 messages, opened once the window shows: the list lands at its end.
QList<ChatMessage> longChat() {
    // Questions, answers and tools are read with the same index, so the three lists need the same
    // length and order. A question added alone would read past the end of the other two.
    const QStringList questions{QStringLiteral("What is the weather in Malmö tomorrow?"),
                                QStringLiteral("Add milk to my shopping list"),
                                QStringLiteral("How far is it to Lund by bike?"),
                                QStringLiteral("Summarise the rental agreement")};
    const QStringList answers{
        QStringLiteral("Tomorrow will be **sunny** in Malmö, up to 18 °C, with rain coming in the evening."),
        QStringLiteral("Done: milk is on your shopping list."),
        QStringLiteral("About 20 km, roughly *an hour and ten minutes* by bike along the cycle path."),
        QStringLiteral("The rent is 950 EUR a month, due on the third working day. Notice is three months, "
                       "given in writing; the deposit is two months' rent and is returned when you move out.")};
    const QList<QStringList> tools{{QStringLiteral("Wetter: Malmö")},
                                   {QStringLiteral("Erinnerung: Milch")},
                                   {QStringLiteral("Route: Malmö → Lund")},
                                   {QStringLiteral("Datei: Antwort nur aus der angehängten Datei")}};
    QList<ChatMessage> messages;
    // 250 rounds of a question and its answer give the 500 messages. The topics repeat every four
    // rounds and the times advance by a minute: round i = 5 asks »6. Add milk to my shopping list«
    // at 8:05, and the last round is at 12:09. The number in front of a question tells where in
    // the chat a screenshot was taken.
    for (int i = 0; i < 250; ++i) {
        const QTime time = QTime(8, 0).addSecs(i * 60);
        const qsizetype topic = i % questions.size();
        messages.append(message(true, QStringLiteral("%1. %2").arg(i + 1).arg(questions.at(topic)), time));
        ChatMessage answer = message(false, answers.at(topic), time);
        answer.tools = tools.at(topic);
        messages.append(answer);
    }
    return messages;
}

// A chats.json that cannot be read, found at start.
void breakSavedChats() {
    // The text breaks off inside its first object, so it is not valid JSON. Call this before the
    // RootView is built, as main does, so that the start meets the broken file. It replaces a
    // chats.json already in the data folder.
    QFile file(DataFolder::path() + QStringLiteral("/chats.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write("[{\"id\": \"not a chat\"");
}

// The widget takes the focus as from the keyboard: a key it does not handle shows the ring.
void focusByKeyboard(QWidget* widget) {
    // Without a window manager nothing activates the window on its own.
    QApplication::setActiveWindow(widget->window());
    // The reason tells the widget that the focus came by Tab and not by a click or from code.
    widget->setFocus(Qt::TabFocusReason);
    // The event can live on the stack because sendEvent delivers it before returning; postEvent
    // would take ownership and need one from the heap.
    QKeyEvent unhandled(QEvent::KeyPress, Qt::Key_F20, Qt::NoModifier);
    QApplication::sendEvent(widget, &unhandled);
}

// The core knowledge with a few notes, its tab in front.
void fillCoreKnowledge(RootView& root) {
    // ensureCore goes first, so that there is a core window to dereference in the next call. Its
    // notes are replaced and not added to, which leaves exactly these three. Both the focustile
    // and the corenotes scene start from here.
    ContextStore& store = ContextStore::shared();
    store.ensureCore();
    store.replaceAllNotes(*store.coreWindow(), {{QStringLiteral("Name: Anna Berg."), 6},
                                                {QStringLiteral("Lives in Malmö with two children."), 9},
                                                {QStringLiteral("Works as a nurse, night shifts."), 8}});
    root.setCurrentIndex(RootView::coreKnowledgeTab);
}

void fillTranslator(RootView& root) {
    root.setCurrentIndex(RootView::translatorTab);
    // The cast is not checked at run time: the widget at translatorTab has to be a TranslatorView,
    // so the index and the tab have to change together.
    auto* view = static_cast<TranslatorView*>(root.widget(RootView::translatorTab));
    TranslatorModel& model = view->model();
    model.setFirst(TranslatorLanguage::byID(QStringLiteral("en-GB")));
    model.setSecond(TranslatorLanguage::byID(QStringLiteral("sv-SE")));
    // The flag goes with the language spoken: true for the first, English here, and false for the
    // second, Swedish. The words spoken come before their translation, so the two languages swap
    // places from turn to turn.
    model.setTurns({
        TranslatorTurn(true, QStringLiteral("Excuse me, where is the central station?"),
                       QStringLiteral("Ursäkta, var ligger centralstationen?")),
        TranslatorTurn(false, QStringLiteral("Gå rakt fram och ta sedan andra gatan till vänster."),
                       QStringLiteral("Go straight ahead and then take the second street on the left.")),
        TranslatorTurn(true, QStringLiteral("Thank you! Is it far to walk?"), QStringLiteral("Tack! Är det långt att gå?")),
        TranslatorTurn(false, QStringLiteral("Nej, ungefär tio minuter."), QStringLiteral("No, about ten minutes.")),
    });
}

}

// The steps depend on their order. Style, palette, font and theme are settled first, then the
// scripted model and any broken file, and then the window is built on top of them. The scene is
// filled before the window shows; whatever needs a visible window waits in timers that fire once
// exec runs. An unknown theme or scene ends with exit code 2 before anything is shown.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Fusion comes with Qt itself, so the controls do not take on the style of the desktop the
    // pictures are made on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--dark")))
        QApplication::setPalette(darkDesktopPalette());
    const qsizetype fontAt = arguments.indexOf(QStringLiteral("--font"));
    // A missing option gives -1 and index 0 is the program's name, so a found option is above 0.
    // The other options are tested the same way.
    if (fontAt > 0) {
        QFont font = QApplication::font();
        // A missing or unreadable number becomes 0, which QFont refuses, leaving the size as it
        // was. The family stays in any case, as the font starts as a copy of the current one.
        font.setPointSize(arguments.value(fontAt + 1).toInt());
        QApplication::setFont(font);
    }
    FocusRing::install();
    // The scene has to be the first argument, before the options: with »--dark answer« the scene
    // would be »--dark« and end in the usage text, as does a start without arguments.
    const QString scene = arguments.value(1);
    const qsizetype themeAt = arguments.indexOf(QStringLiteral("--theme"));
    if (themeAt > 0) {
        const std::optional<AppTheme> theme = AppTheme::fromRaw(arguments.value(themeAt + 1));
        if (!theme) {
            std::fputs("unknown theme\n", stderr);
            return 2;
        }
        // Stored before the window exists, so its views are built with this theme.
        AppTheme::store(*theme);
    }

    // Installed ahead of the RootView, so that the views find the scripted model from their start.
    // The nomodel scene also uses this handle to make the model unavailable before the window can
    // ask about it.
    const auto model = ScriptedModel::install();
    if (scene == QLatin1String("setaside"))
        breakSavedChats();
    if (scene == QLatin1String("nomodel"))
        model->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    // Declared before the window and so destroyed after it: the folder with the photos is removed
    // only when no view can still read from it.
    const QTemporaryDir pictures;
    RootView root;
    root.setWindowTitle(QStringLiteral("Velmora"));
    // Each scene has to be named in this chain. One that needs no content of its own, such as
    // splash or settings, belongs in the condition at the end, or it is refused as unknown. Scenes
    // that open or focus something have a second part further down, after the window is shown.
    if (scene == QLatin1String("answer") || scene == QLatin1String("focus"))
        fillAnswer(root.chatView()->model());
    else if (scene == QLatin1String("barerror")) {
        fillAnswer(root.chatView()->model());
        root.chatView()->inputBar()->showDictationError(Speaker::noOutputText());
    }
    else if (scene == QLatin1String("pictures"))
        fillPictures(root.chatView()->model(), pictures.path());
    else if (scene == QLatin1String("error"))
        fillError(root.chatView()->model());
    else if (scene == QLatin1String("translator"))
        fillTranslator(root);
    else if (scene == QLatin1String("attachment"))
        attachFile(root.chatView()->model());
    else if (scene == QLatin1String("chips") || scene == QLatin1String("focuschip"))
        attachMany(*root.chatView());
    else if (scene == QLatin1String("reading"))
        readSlowly(root.chatView()->model());
    else if (scene == QLatin1String("scanning"))
        scanEndlessly(*root.chatView());
    else if (scene == QLatin1String("nomodel"))
        failWithoutModel(root.chatView()->model());
    else if (scene == QLatin1String("memory"))
        root.setCurrentIndex(RootView::coreKnowledgeTab);
    else if (scene == QLatin1String("picker"))
        showThemePicker(*root.chatView());
    else if (scene == QLatin1String("history") || scene == QLatin1String("focuschat"))
        fillHistory();
    else if (scene == QLatin1String("focustile") || scene == QLatin1String("corenotes"))
        fillCoreKnowledge(root);
    else if (scene == QLatin1String("archive"))
        root.setCurrentIndex(RootView::coreKnowledgeTab);
    else if (scene == QLatin1String("wide"))
        fillWide(root.chatView()->model());
    else if (scene == QLatin1String("long")) {
        // The messages arrive 300 milliseconds later, in a window already on screen, and not
        // before its first layout. Scrolling to the top waits until 1000 milliseconds, since
        // opening the chat moves the list to its end and would undo an earlier scroll.
        QTimer::singleShot(300, &root, [&root] { root.chatView()->model().setMessages(longChat()); });
        if (arguments.contains(QStringLiteral("--top")))
            QTimer::singleShot(1000, &root, [&root] { root.chatView()->messageList()->verticalScrollBar()->setValue(0); });
    } else if (scene != QLatin1String("empty") && scene != QLatin1String("splash") && scene != QLatin1String("setaside")
             && scene != QLatin1String("settings") && scene != QLatin1String("form")
             && scene != QLatin1String("focusswatch") && scene != QLatin1String("focusexample")) {
        // This list is kept by hand beside the chain above, so a new scene needs an entry in both.
        std::fputs("usage: velmora-screens empty|answer|error|pictures|attachment|chips|reading|scanning|nomodel|"
                   "setaside|history|settings|form|wide|long|translator|memory|picker|splash|barerror|focus|"
                   "focuschip|focuschat|focustile|focusswatch|focusexample|corenotes|archive [--dark] "
                   "[--theme NAME] [--at MS] [--top] [--size WxH] [--font POINTS]\n",
                   stderr);
        return 2;
    }
    const qsizetype sizeAt = arguments.indexOf(QStringLiteral("--size"));
    const QStringList size = sizeAt > 0 ? arguments.value(sizeAt + 1).split(u'x') : QStringList{};
    // »1024x800« splits into two parts and is used. »1024« alone gives one part, and a missing
    // option none, so both fall back to 720 by 760.
    root.resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(720, 760));
    root.show();
    // Built for every scene but shown only for form. It stands on main's stack because it has no
    // parent and has to live until exec returns.
    SettingsView form(AppSettings::shared());
    if (scene == QLatin1String("form")) {
        form.resize(root.size());
        // The form is a window of its own, so it is laid over the main one at the same place and
        // size.
        form.move(root.pos());
        form.show();
    }
    ChatHeader* header = root.chatView()->header();
    // The click goes through the button, so the history opens as it does for a user. The chats
    // were saved further up, before the window was shown.
    if (scene == QLatin1String("history") || scene == QLatin1String("focuschat"))
        QTimer::singleShot(300, header->historyButton(), &QToolButton::click);
    // The rows exist only once the history is open, so this waits 500 milliseconds longer than the
    // click. Row 1 is the second one; fillHistory saves four chats, which leaves room for it.
    if (scene == QLatin1String("focuschat"))
        QTimer::singleShot(800, &root, [&root] { focusByKeyboard(root.chatView()->historyView()->rows().at(1)); });
    if (scene == QLatin1String("focuschip"))
        QTimer::singleShot(500, &root, [&root] { focusByKeyboard(root.chatView()->inputBar()->attachmentChips().at(2)); });
    // The tile is found by its object name. A renamed tile would give a null pointer, which
    // focusByKeyboard uses without a check.
    if (scene == QLatin1String("focustile"))
        QTimer::singleShot(300, &root, [&root] { focusByKeyboard(root.findChild<QWidget*>(QStringLiteral("coreCard"))); });
    // For focusswatch this is the first of two steps: the panel opens here, and the third swatch
    // in it takes the focus at 800 milliseconds.
    if (scene == QLatin1String("settings") || scene == QLatin1String("focusswatch"))
        QTimer::singleShot(300, header->settingsButton(), &QToolButton::click);
    auto* memory = root.findChild<ContextView*>();
    // The core window's id is looked up when the timer fires. fillCoreKnowledge has made sure of
    // that window and brought its tab to the front by then.
    if (scene == QLatin1String("corenotes"))
        QTimer::singleShot(300, memory, [memory] { memory->openWindow(ContextStore::shared().coreWindow()->id); });
    if (scene == QLatin1String("archive"))
        QTimer::singleShot(300, memory, &ContextView::openArchive);
    if (scene == QLatin1String("focusswatch"))
        QTimer::singleShot(800, &root, [&root] {
            focusByKeyboard(root.chatView()->settingsPanel()->findChild<ThemePicker*>()->swatchButton(2));
        });
    // The example buttons belong to the empty chat, so this scene must not put any messages into
    // the model.
    if (scene == QLatin1String("focusexample"))
        QTimer::singleShot(300, &root, [&root] { focusByKeyboard(root.chatView()->emptyState()->exampleButtons().at(1)); });
    if (scene == QLatin1String("focus")) {
        QTimer::singleShot(300, &root, [&root] {
            // Without a window manager nothing activates the window on its own.
            QApplication::setActiveWindow(&root);
            QToolButton* talk = root.chatView()->voiceControls()->talkButton();
            // The focus starts on the talk button for a reason that does not count as the
            // keyboard. The Backtab sent next then moves it one step back, through Qt's own tab
            // order, to the microphone. Another control placed between the two would take the
            // focus instead.
            talk->setFocus(Qt::OtherFocusReason);
            // Shift goes with it, as when a user presses Shift and Tab.
            QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
            QApplication::sendEvent(talk, &backtab);
        });
    }
    // --at is read for this scene alone. An unreadable number becomes 0, the very start of the
    // splash.
    if (scene == QLatin1String("splash")) {
        root.showSplash();
        const qsizetype atAt = arguments.indexOf(QStringLiteral("--at"));
        const qint64 at = atAt > 0 ? arguments.value(atAt + 1).toLongLong() : 1600;
        // The clock now gives the same time at every call, so the splash stands still at that
        // moment however long the screenshot takes. The value is captured by copy, because the
        // clock is called after this block has ended.
        root.splash()->setClock([at] { return at; });
    }
    // Nothing in here ends the program on its own: the scene stays up until its windows are closed
    // or the process is stopped from outside.
    return app.exec();
}
