// The console in a UTF-8 terminal: the program's French text is ISO-8859-1, where each
// byte from 0x80 up is the code point of the same value, two bytes in UTF-8.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "arguments.h"

namespace {

// A buffer in front of a stream's own: what is written to it reaches the stream's buffer
// converted. A failure of the buffer below is passed on, so that the stream reports it.
class Utf8 : public std::streambuf {
public:
    explicit Utf8(std::streambuf* dessous) : dessous_(dessous) { setp(t_, t_ + sizeof t_); }

protected:
    int_type overflow(int_type c) override {
        if (!vider()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return vider() && dessous_->pubsync() == 0 ? 0 : -1; }

private:
    bool vider() {
        char u[2 * sizeof t_];
        std::size_t n = 0;
        for (const char* p = pbase(); p < pptr(); ++p) {
            const unsigned char b = static_cast<unsigned char>(*p);
            if (b < 0x80) {
                u[n++] = *p;
            } else {
                u[n++] = static_cast<char>(0xC0 | (b >> 6));
                u[n++] = static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        setp(t_, t_ + sizeof t_);
        return dessous_->sputn(u, static_cast<std::streamsize>(n)) == static_cast<std::streamsize>(n);
    }

    std::streambuf* dessous_;
    char t_[1024];
};

// The locale's character set as the environment gives it (LC_ALL, LC_CTYPE, LANG), looked
// at and put back: nothing else of the run depends on the locale.
bool locale_utf8() {
    const char* avant = std::setlocale(LC_CTYPE, nullptr);
    const std::string garde = avant != nullptr ? avant : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    const char* jeu = nl_langinfo(CODESET);
    const bool utf8 = jeu != nullptr && (std::strcmp(jeu, "UTF-8") == 0 ||
                                         std::strcmp(jeu, "utf8") == 0);
    std::setlocale(LC_CTYPE, garde.c_str());
    return utf8;
}

}  // namespace

void preparer_console() {
    const bool sortie = isatty(1) == 1, erreur = isatty(2) == 1;
    if (!(sortie || erreur) || !locale_utf8()) return;
    // Never destroyed: the streams are flushed at exit, after the objects of this file
    // would have been.
    if (sortie) std::cout.rdbuf(new Utf8(std::cout.rdbuf()));
    if (erreur) std::cerr.rdbuf(new Utf8(std::cerr.rdbuf()));
}
