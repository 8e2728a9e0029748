#pragma once

#include "design/kestrin_tokens.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace Kestrin {

// The scheme the desktop asks for, for windows that follow the system. Qt
// cannot tell it, so it is read from the desktop's settings on a thread of
// its own (the read runs outside programs) and kept here; light until the
// desktop has answered, and whenever it has nothing to say.
class SystemScheme : public QObject {
    Q_OBJECT

public:
    // How the desktop is asked; blocks, and runs off the GUI thread.
    using Reader = std::function<std::optional<Scheme>()>;

    // The process's instance, made on first use on the GUI thread. It is
    // never destroyed: a read may still be running when the process ends.
    static SystemScheme& instance();

    explicit SystemScheme(Reader reader, QObject* parent = nullptr);
    // Waits for a read that is still running.
    ~SystemScheme() override;

    Scheme current() const { return current_; }

    // Asks the desktop again; `changed` follows when the answer differs.
    void refresh();

    // Refreshes whenever one of the desktop's setting files changes.
    void watchDesktop();

    // Replaces the way the desktop is asked: tests answer for the desktop.
    void setReader(Reader reader);

signals:
    void changed(Kestrin::Scheme scheme);

private:
    void settle(std::uint64_t generation, Scheme scheme);
    void rewatch();

    Reader reader_;
    Scheme current_ = Scheme::light;
    std::uint64_t generation_ = 0;
    QThreadPool pool_;
    QFileSystemWatcher watcher_;
    QTimer settleTimer_;
};

}  // namespace Kestrin
