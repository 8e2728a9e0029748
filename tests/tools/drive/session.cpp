/*
 * Plays a list of words against the running app as a user would, cutting it into steps and
 * stopping at the first that fails. run() takes a verb off the shared argument list and runStep()
 * hands over to its method, which takes its own arguments from the same list, so a word left
 * untaken becomes the next verb. A method returns the reason it failed or nothing, and run() turns
 * that into the message and the exit code. Waiting goes through pump(), a nested event loop that
 * also notices the app's exit. From then on quitting_ stays set and waits end early without a
 * failure of their own.
 */
#include "tests/tools/drive/session.h"

#include "app/velmoret_app.h"
#include "services/monitor.h"
#include "tests/tools/drive/controls.h"
#include "tests/tools/drive/dump.h"
#include "tests/tools/drive/widget_texts.h"
#include "tests/tools/probe/json_text.h"
#include "workspace/background_work.h"
#include "workspace/idle_hold.h"
#include "workspace/workspace_state.h"
#include "workspace/workspace_window.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace drive {

namespace {

// Flushed after each line, so that a process reading the other end of a pipe gets it while later
// steps are still running.
void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Used for the step named in an error: page stays as it is, while Save As or an empty word is put
// in quotes, so that the reader can tell where each argument begins and ends.
QString quoted(const QString& word) {
    if (!word.isEmpty() && !word.contains(u' ') && !word.contains(u'"') && !word.contains(u'\t')) return word;
    return probe::jsonString(word);
}

// The items of a menu's own level that a user can choose.
QList<QAction*> menuItems(QMenu* menu) {
    // Disabled items stay in the list, so that menuIn() can tell "is disabled" from "is not in the
    // menu". Items of submenus are not looked into.
    QList<QAction*> items;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible()) items.append(action);
    }
    return items;
}

}  // namespace

// Samples are counted from here on, not from the step that asks for them. The app is held by
// reference and must outlive the session.
Session::Session(VelmoretApp& app, QStringList arguments) : app_(app), arguments_(std::move(arguments)) {
    QObject::connect(&app_.monitor(), &Monitor::sampleChanged, &app_, [this] { ++samples_; });
}

// Has to run inside the application's event loop: pump() takes an early end of its own loop as the
// sign that the application has exited, and the app's timers and jobs go on between steps.
int Session::run() {
    int step = 0;
    while (!arguments_.isEmpty()) {
        ++step;
        const QString verb = arguments_.takeFirst();
        // Starts the record of this step's words. take() adds each argument to it, so a failure
        // names just what the step consumed.
        stepWords_ = {verb};
        std::optional<QString> failure = runStep(verb);
        // Gives the step's effects time to happen before the next step looks for them, and lets a
        // quit that the step caused be noticed. After a failure there is nothing to wait for.
        if (!failure && !quitting_) pump(50);
        const auto fail = [&](const QString& reason) {
            QStringList words;
            for (const QString& word : stepWords_) words.append(quoted(word));
            std::fprintf(stderr, "velmoret-drive: step %d (%s): %s\n", step, qPrintable(words.join(u' ')),
                         qPrintable(reason));
            return 2;
        };
        // Looked at before the failure, so the quit line is printed even when the step also
        // failed. With the steps click Quit dump, step 1 ends the app: {"quit":1} is printed, and
        // the result is 2 because dump is still waiting. With click Quit alone it is 0.
        if (quitting_) {
            printLine(QStringLiteral("{\"quit\":%1}").arg(step));
            if (failure) return fail(*failure);
            return arguments_.isEmpty() ? 0 : fail(QStringLiteral("the app quit before the remaining steps"));
        }
        if (failure) return fail(*failure);
    }
    return 0;
}

// A surplus word ends up here too: page NAME extra runs the page step, then fails at step 2 with
// extra as an unknown verb.
std::optional<QString> Session::runStep(const QString& verb) {
    if (verb == QLatin1String("page")) return page();
    if (verb == QLatin1String("click")) return click(false);
    if (verb == QLatin1String("click-in")) return click(true);
    if (verb == QLatin1String("type")) return type();
    if (verb == QLatin1String("key")) return key();
    if (verb == QLatin1String("wait-idle")) return waitIdle();
    if (verb == QLatin1String("answer")) return answer();
    if (verb == QLatin1String("shot")) return shot();
    if (verb == QLatin1String("dump")) return dump();
    if (verb == QLatin1String("clipboard")) return clipboard();
    if (verb == QLatin1String("wait-sample")) return waitSample();
    if (verb == QLatin1String("panel")) return panel();
    if (verb == QLatin1String("menu-in")) return menuIn();
    if (verb == QLatin1String("choose")) return choose();
    if (verb == QLatin1String("wait-text")) return waitText();
    if (verb == QLatin1String("wait-file")) return waitFile();
    return QStringLiteral("unknown verb");
}

bool Session::pump(int milliseconds) {
    if (quitting_) return false;
    QEventLoop loop;
    bool elapsed = false;
    // The loop is the timer's context object, so when the loop ends early and goes out of scope
    // the timer's call goes with it and cannot touch the local flag afterwards. If the
    // application's exit came during the step itself, exec() below returns at once, elapsed stays
    // false, and the quit is still seen.
    QTimer::singleShot(milliseconds, &loop, [&] {
        elapsed = true;
        loop.quit();
    });
    loop.exec();
    // Only the application's exit ends the loop before its time.
    if (!elapsed) quitting_ = true;
    return !quitting_;
}

void Session::settle() {
    // Unlike pump(), this does not wait for a set time: it goes round for as long as the
    // dispatcher reports that it handled something. The clock is the way out when a repeating
    // animation keeps supplying events.
    if (quitting_) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::sendPostedEvents();
    } while (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents) && clock.elapsed() < 2000);
}

// The condition is tested before the clock, so even 0 seconds gives it one look. False means
// either that time ran out or that the app is quitting; callers check quitting_ to tell the two
// apart.
bool Session::waitFor(double seconds, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done()) return true;
        if (clock.elapsed() >= seconds * 1000 || !pump(10)) return false;
    }
}

std::optional<QString> Session::take() {
    if (arguments_.isEmpty()) return std::nullopt;
    stepWords_.append(arguments_.takeFirst());
    return stepWords_.last();
}

// Looks at the next word without removing it. In wait-idle click Save the word click is no number,
// so it stays as the next verb and the caller uses its default. A negative number is left in the
// list as well.
std::optional<double> Session::takeSeconds() {
    if (arguments_.isEmpty()) return std::nullopt;
    bool ok = false;
    const double seconds = arguments_.first().toDouble(&ok);
    if (!ok || seconds < 0) return std::nullopt;
    take();
    return seconds;
}

// An active modal dialog wins, as it blocks input to the windows under it. A modal widget that is
// not a QDialog does not count.
QWidget* Session::openDialog() const {
    if (QWidget* modal = QApplication::activeModalWidget(); qobject_cast<QDialog*>(modal) && modal->isVisible())
        return modal;
    // With no modal dialog, the last visible one in Qt's list of top-levels is taken, which covers
    // dialogs shown without blocking.
    QWidget* last = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget) && widget->isVisible()) last = widget;
    }
    return last;
}

QWidget* Session::openPanel() const {
    const MenuBarExtra* extra = app_.menuBarExtra();
    QWidget* panel = extra ? extra->panel() : nullptr;
    return panel && panel->isVisible() ? panel : nullptr;
}

// The main window is put first by hand because Qt's list of top-levels has no promised order.
// Menus and tooltips are left out, so an open popup is neither dumped nor searched.
QList<QWidget*> Session::visibleWindows() const {
    QList<QWidget*> windows;
    QWidget* main = app_.window();
    if (main && main->isVisible()) windows.append(main);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == main || !widget->isVisible() || qobject_cast<QMenu*>(widget)) continue;
        if (widget->windowType() == Qt::ToolTip) continue;
        windows.append(widget);
    }
    return windows;
}

// This order keeps click, choose and menu-in from reaching a control behind an open dialog, which
// a user could not reach either.
QList<QWidget*> Session::scopeRoots() const {
    if (QWidget* dialog = openDialog()) return {dialog};
    if (QWidget* panel = openPanel()) return {panel};
    return visibleWindows();
}

// The focus is compared by its window, since the scope roots are top-levels. If the focus is still
// in the main window while a dialog is open, the key goes to the dialog.
QWidget* Session::keyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    if (focus && scopeRoots().contains(focus->window())) return focus;
    if (QWidget* dialog = openDialog()) return dialog;
    if (QWidget* panel = openPanel()) return panel;
    return app_.window();
}

std::optional<QString> Session::page() {
    const auto name = take();
    if (!name) return QStringLiteral("missing NAME");
    const auto target = fromRaw<Page>(*name);
    if (!target) return QStringLiteral("no page is named \"%1\"").arg(*name);
    app_.workspace()->navigate(*target);
    return std::nullopt;
}

namespace {

// The one visible, enabled text field named `name`, else none.
QLineEdit* textField(const QList<QWidget*>& roots, const QString& name) {
    // A field matches by its accessible name or its object name. With two matches the result is
    // none rather than a guess, and click() then reports the reason pick() gave.
    QList<QLineEdit*> fields;
    for (QWidget* root : roots) {
        for (QWidget* widget : drive::visibleWidgets(root)) {
            auto* field = qobject_cast<QLineEdit*>(widget);
            if (field && field->isEnabled() && (drive::accessibleName(field) == name || field->objectName() == name))
                fields.append(field);
        }
    }
    return fields.size() == 1 ? fields.first() : nullptr;
}

}  // namespace

std::optional<QString> Session::click(bool scoped) {
    std::optional<QString> scope;
    // SCOPE is taken before TEXT, in the order they are written. The assignment inside the
    // condition runs only for click-in, so a plain click leaves scope empty.
    if (scoped && !(scope = take())) return QStringLiteral("missing SCOPE");
    const auto text = take();
    if (!text) return QStringLiteral("missing TEXT");
    QList<QWidget*> roots = scopeRoots();
    if (scope) {
        const auto found = findScope(roots, *scope);
        if (const auto* reason = std::get_if<QString>(&found)) return *reason;
        // From here on only the named part is searched, so a text that occurs in several places
        // can be told apart.
        roots = {std::get<QWidget*>(found)};
    }
    const auto picked = pick(controlsIn(roots), *text);
    if (const auto* reason = std::get_if<QString>(&picked)) {
        // A text field is clicked into, so that the next step can type there.
        if (QLineEdit* field = textField(roots, *text)) {
            // Qt reports a focus widget only in the active window, so without this type() could
            // find none.
            field->activateWindow();
            QTest::mouseClick(field, Qt::LeftButton);
            field->setFocus(Qt::MouseFocusReason);
            return std::nullopt;
        }
        return *reason;
    }
    return press(std::get<Control>(picked));
}

std::optional<QString> Session::type() {
    const auto text = take();
    if (!text) return QStringLiteral("missing TEXT");
    QWidget* target = QApplication::focusWidget();
    if (!target) return QStringLiteral("no widget has the keyboard focus");
    // A typed character can make the app destroy the target, for example by closing its window.
    // The guarded pointer turns null then, and the rest of the text is dropped. The target is
    // chosen once, so a focus change halfway does not redirect the text.
    const QPointer<QWidget> guard(target);
    for (qsizetype i = 0; i < text->size() && guard; ++i) {
        QString character(text->at(i));
        // A character outside the basic plane is two UTF-16 units. U+1F600 is D83D followed by
        // DE00: both go into one string and i moves past the second, so the widget gets one whole
        // character in one event.
        if (text->at(i).isHighSurrogate() && i + 1 < text->size()) character += text->at(++i);
        const QChar first = character.at(0);
        // Printable ASCII, from space to tilde, goes as a real key click with its key code.
        // Anything else, such as é, has no such char to pass to keyClick and is sent below as a
        // key event that carries only the text.
        if (character.size() == 1 && first.unicode() >= 0x20 && first.unicode() < 0x7f) {
            QTest::keyClick(target, static_cast<char>(first.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(target, &press);
        if (!guard) break;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(target, &release);
    }
    return std::nullopt;
}

std::optional<QString> Session::key() {
    const auto name = take();
    if (!name) return QStringLiteral("missing NAME");
    const QKeySequence sequence = QKeySequence::fromString(*name, QKeySequence::PortableText);
    // A sequence can hold several chords. Ctrl+S has a count of 1 and passes, giving the S key
    // with the Control modifier; Ctrl+K, Ctrl+C has a count of 2 and is refused.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0)
        return QStringLiteral("\"%1\" is not one key").arg(*name);
    QTest::keyClick(keyTarget(), sequence[0].key(), sequence[0].keyboardModifiers());
    return std::nullopt;
}

std::optional<QString> Session::waitIdle() {
    const double seconds = takeSeconds().value_or(60);
    Workspace& workspace = *app_.workspace();
    QStringList waiting;
    const auto idle = [&] {
        // Filled afresh at each poll, so the failure message lists what was still running at the
        // last look and not everything seen on the way.
        waiting.clear();
        if (workspace.busy()) waiting.append(QStringLiteral("busy"));
        if (workspace.cleanScanning()) waiting.append(QStringLiteral("a Clean scan"));
        if (BackgroundWork::pool().activeThreadCount() > 0) waiting.append(QStringLiteral("background work"));
        if (IdleHold::held(workspace)) waiting.append(QStringLiteral("an idle hold (a quit wait or the like)"));
        return waiting.isEmpty();
    };
    QElapsedTimer clock;
    clock.start();
    // Settled means idle through 200 ms of processed events: a completion
    // may start the next job.
    QElapsedTimer quiet;
    // For example, idle at 1.00 s starts the quiet clock, a new job at 1.15 s invalidates it, and
    // idle again from 1.30 s succeeds at about 1.50 s. A limit under 0.2 s leaves no room for the
    // quiet time.
    while (clock.elapsed() < seconds * 1000) {
        if (!idle()) {
            quiet.invalidate();
        } else if (!quiet.isValid()) {
            quiet.start();
        } else if (quiet.elapsed() >= 200) {
            return std::nullopt;
        }
        if (!pump(10)) return std::nullopt;
    }
    // The last pump may have changed the state, so it is looked at once more for the message. An
    // empty list then means that the app had become idle, but too late to prove it for 200 ms.
    idle();
    return QStringLiteral("not idle after %1 s: %2")
        .arg(seconds)
        .arg(waiting.isEmpty() ? QStringLiteral("idle for less than 200 ms") : waiting.join(QStringLiteral(", ")));
}

std::optional<QString> Session::answer() {
    const auto text = take();
    if (!text) return QStringLiteral("missing TEXT");
    // Only a dialog will do here: unlike click(), this does not fall back to the panel or the
    // windows, so an answer meant for an alert that never came cannot press something else.
    QWidget* dialog = openDialog();
    if (!dialog) return QStringLiteral("no alert or sheet is open");
    QList<Control> buttons;
    for (const Control& control : controlsIn({dialog})) {
        // Controls that stand for an action are dropped, so a like-named action cannot make the
        // choice ambiguous.
        if (!control.action) buttons.append(control);
    }
    const auto picked = pick(buttons, *text);
    if (const auto* reason = std::get_if<QString>(&picked)) return *reason;
    return press(std::get<Control>(picked));
}

std::optional<QString> Session::shot() {
    const auto file = take();
    if (!file) return QStringLiteral("missing FILE");
    // Pending layouts are delivered first, or the picture could show widgets at their old places.
    settle();
    QWidget* widget = openDialog();
    if (!widget) widget = openPanel();
    if (!widget) widget = app_.window();
    // The widget draws itself into the picture, so other windows over it do not appear. The format
    // is PNG whatever the file's ending says.
    if (!widget->grab().save(*file, "PNG")) return QStringLiteral("cannot write %1").arg(*file);
    return std::nullopt;
}

std::optional<QString> Session::dump() {
    settle();
    // The count starts at 1 and its line comes before the widgets' lines, so a reader can split
    // the output of several dumps.
    printLine(QStringLiteral("{\"dump\":%1}").arg(++dumps_));
    for (const QString& line : dumpLines(visibleWindows())) printLine(line);
    return std::nullopt;
}

std::optional<QString> Session::clipboard() {
    // jsonString() supplies the quotes and escapes, so line breaks in the copied text do not split
    // the output line.
    printLine(QStringLiteral("{\"clipboard\":%1}").arg(probe::jsonString(QGuiApplication::clipboard()->text())));
    return std::nullopt;
}

std::optional<QString> Session::waitSample() {
    const auto count = take();
    if (!count) return QStringLiteral("missing N");
    bool ok = false;
    const int wanted = count->toInt(&ok);
    if (!ok || wanted < 0) return QStringLiteral("N must be a whole number");
    // The total since the session began is compared: after wait-sample 3, another wait-sample 3
    // returns at once, and wait-sample 4 waits for one more.
    if (waitFor(15, [&] { return samples_ >= wanted; }) || quitting_) return std::nullopt;
    return QStringLiteral("the monitor published %1 of %2 samples in 15 s").arg(samples_).arg(wanted);
}

std::optional<QString> Session::panel() {
    MenuBarExtra* extra = app_.menuBarExtra();
    if (!extra) return QStringLiteral("the app has no menu-bar extra");
    // Checked first because toggling an open panel would close it.
    if (openPanel()) return QStringLiteral("the panel is open already");
    if (!extra->togglePanel()) return QStringLiteral("the menu-bar extra is off (\"showMenuBar\")");
    return std::nullopt;
}

std::optional<QString> Session::menuIn() {
    const auto scopeName = take();
    if (!scopeName) return QStringLiteral("missing SCOPE");
    const auto item = take();
    if (!item) return QStringLiteral("missing ITEM");
    const auto found = findScope(scopeRoots(), *scopeName);
    if (const auto* reason = std::get_if<QString>(&found)) return *reason;
    QWidget* scope = std::get<QWidget*>(found);

    QList<QWidget*> holders;
    for (QWidget* widget : visibleWidgets(scope)) {
        if (heldMenu(widget)) holders.append(widget);
    }
    // Several holders are refused with their names, so the step can be given a narrower scope. One
    // holder has its menu opened; none leads to a right click instead.
    if (holders.size() > 1) {
        QStringList names;
        for (QWidget* widget : holders) names.append(describe(widget));
        return QStringLiteral("%1 menus in \"%2\": %3").arg(holders.size()).arg(*scopeName, names.join(QStringLiteral("; ")));
    }

    // The menu is chosen from as a user would: the item made current and
    // Return pressed, so the code that opened it sees the choice whether it
    // waits in exec() or listens to the item.
    bool seen = false;
    // Both results are declared before the timer that writes to them by reference, so on any
    // return the timer is destroyed first.
    std::optional<QString> failure;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        seen = true;
        watcher.stop();
        QAction* chosen = nullptr;
        QStringList items;
        for (QAction* action : menuItems(menu)) {
            items.append(actionText(action));
            // When two items have the same text, the first in menu order is used.
            if (!chosen && actionText(action) == *item) chosen = action;
        }
        if (!chosen) {
            failure = QStringLiteral("\"%1\" is not in the menu of \"%2\" (%3)")
                          .arg(*item, *scopeName, items.join(QStringLiteral(", ")));
        } else if (!chosen->isEnabled()) {
            failure = QStringLiteral("\"%1\" is disabled in the menu of \"%2\"").arg(*item, *scopeName);
        } else if (chosen->menu()) {
            // Return on such an item would open the next level and choose nothing.
            failure = QStringLiteral("\"%1\" opens a submenu").arg(*item);
        }
        if (failure) {
            // The menu is closed on failure too, since code waiting in exec() would otherwise
            // never get back to this step.
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
        if (menu->isVisible()) menu->close();
    });
    // Started before the menu is opened: the calls below may not return until the menu closes, and
    // the timer fires inside the menu's own event loop to close it.
    watcher.start();

    if (!holders.isEmpty()) {
        QWidget* holder = holders.first();
        if (!holder->isEnabled()) return QStringLiteral("%1 is disabled").arg(describe(holder));
        if (auto* tool = qobject_cast<QToolButton*>(holder)) {
            tool->showMenu();
        } else if (auto* push = qobject_cast<QPushButton*>(holder)) {
            push->showMenu();
        } else if (const auto reason = press(Control{holder, nullptr, {}, {}, true}, true)) {
            return reason;
        }
    } else {
        // A right click at the scope's centre, on whatever lies there.
        const QPoint centre = scope->rect().center();
        // The event goes to the child under the centre, with the position turned into that child's
        // coordinates. In a scope of 200 x 100 the centre is (99, 49); a child at (80, 40) gets
        // (19, 9).
        QWidget* target = scope->childAt(centre);
        if (!target) target = scope;
        const QPoint local = target->mapFrom(scope, centre);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &event);
    }
    // A menu run with exec() has been handled by now. One that was only popped up, or opens a
    // little later, needs the event loop to run before the watcher can see it.
    if (!seen) waitFor(1, [&] { return seen; });
    watcher.stop();
    if (!seen) return QStringLiteral("\"%1\" offers no menu").arg(*scopeName);
    return failure;
}

std::optional<QString> Session::choose() {
    const auto label = take();
    if (!label) return QStringLiteral("missing LABEL");
    const auto item = take();
    if (!item) return QStringLiteral("missing ITEM");
    QList<QComboBox*> boxes;
    for (QWidget* root : scopeRoots()) {
        for (QWidget* widget : visibleWidgets(root)) {
            auto* box = qobject_cast<QComboBox*>(widget);
            // Disabled boxes are collected as well, so that the step can say the box is disabled
            // instead of claiming there is none.
            if (box && accessibleName(box) == *label) boxes.append(box);
        }
    }
    if (boxes.isEmpty()) return QStringLiteral("no combo box is named \"%1\"").arg(*label);
    if (boxes.size() > 1) return QStringLiteral("%1 combo boxes are named \"%2\"").arg(boxes.size()).arg(*label);
    QComboBox* box = boxes.first();
    if (!box->isEnabled()) return QStringLiteral("\"%1\" is disabled").arg(*label);
    const int index = box->findText(*item, Qt::MatchExactly);
    if (index < 0) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
        return QStringLiteral("\"%1\" is not an item of \"%2\" (%3)").arg(*item, *label, items.join(QStringLiteral(", ")));
    }
    // As a choice in the popup: the current index, then the activation.
    box->setCurrentIndex(index);
    // Qt sends these two signals only for a user's choice, not for setCurrentIndex(), so code that
    // listens to them would miss the step. They are sent even when the item was already current,
    // as picking it again in the popup does.
    emit box->activated(index);
    emit box->textActivated(box->itemText(index));
    return std::nullopt;
}

std::optional<QString> Session::waitText() {
    const auto text = take();
    if (!text) return QStringLiteral("missing TEXT");
    const double seconds = takeSeconds().value_or(60);
    // All visible windows are searched, not just the scope of the other steps, so text behind an
    // open dialog counts too.
    if (waitFor(seconds, [&] { return showsText(visibleWindows(), *text); }) || quitting_) return std::nullopt;
    return QStringLiteral("no visible text holds \"%1\" after %2 s").arg(*text).arg(seconds);
}

// Waits, with the window running, until something is at PATH: another
// process made there tells this one that its turn has come.
std::optional<QString> Session::waitFile() {
    const auto path = take();
    if (!path) return QStringLiteral("missing PATH");
    const double seconds = takeSeconds().value_or(60);
    // A relative path is taken from the current folder, and a link whose target does not exist
    // counts as nothing there.
    if (waitFor(seconds, [&] { return QFileInfo::exists(*path); }) || quitting_) return std::nullopt;
    return QStringLiteral("nothing is at %1 after %2 s").arg(*path).arg(seconds);
}

}  // namespace drive
