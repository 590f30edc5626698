#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <utility>

namespace velmora::test {

// Whether the statement after answerNextModal must open a modal window.
enum class Modal { Expected, IfAny };

// Runs `answer` on the modal window the next statement opens, once that window's event loop
// runs. `answer` is kept by value: what it reports goes into state it shares by value (a
// std::shared_ptr, a pointer to an object that outlives the wait), never into a caller's local
// captured by reference, so an answer that runs late or never leaves nothing dangling.
// With Modal::Expected a missing window (or one of another kind) fails the test and the window
// that is open, if any, is closed so the test does not hang; with Modal::IfAny nothing happens
// then. With a `context`, the answer is dropped when that object goes first.
template <class Window = QWidget, class Fn>
void answerNextModal(Fn answer, Modal expect = Modal::Expected, QObject *context = nullptr) {
    auto run = [answer = std::move(answer), expect]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        auto *window = qobject_cast<Window *>(modal);
        if (!window) {
            if (expect == Modal::Expected) {
                ADD_FAILURE() << "no modal window of the expected kind was shown";
                if (modal)
                    modal->close();
            }
            return;
        }
        answer(window);
    };
    if (context)
        QTimer::singleShot(0, context, std::move(run));
    else
        QTimer::singleShot(0, std::move(run));
}

} // namespace velmora::test
