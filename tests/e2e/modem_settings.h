// The settings table of a user who has set up the modem for a local board:
// the port, the board's address, ANSI on and short modem pauses.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "data/tables.h"
#include "platform/platform.h"

namespace plavik::test {

inline void modem_settings(const std::string& dir, const std::string& dialno, int port = 0) {
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    create_settings();
    {
        auto t = rt::Table::open("PLAVIK.INI");
        t->set("PORT", rt::Value(port));
        t->set("DIALNO", rt::Value(dialno));
        t->set("ANSI", rt::Value(true));
        t->set("DELAY", rt::Value(2));
        t->set("SEC2SIT4CD", rt::Value(10));
        t->flush();
    }
    ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace plavik::test
