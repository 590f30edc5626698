#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

namespace velmora::test {

// The child of `parent` with this objectName, as a window test reaches a control; a missing
// one fails the test.
template <class T> T *namedChild(const QObject *parent, const char *name) {
    T *child = parent ? parent->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!child)
        ADD_FAILURE() << "no control named " << name;
    return child;
}

} // namespace velmora::test
