// How a run starts and how one that cannot go on ends.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include "plumbing.h"

namespace {
// A table that the memory cannot hold ends the run like any other fault, not by an abort.
void memoire_epuisee() { arreter("Erreur : m\xE9moire insuffisante pour ce calcul"); }
}  // namespace

void preparer_signaux() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::set_new_handler(memoire_epuisee);
}

void arreter(const std::string& message) {
    std::cout.flush();
    std::cerr << message << '\n';
    std::cerr.flush();
    std::exit(1);
}

void verifier_console() {
    std::cout.flush();
    if (!std::cout) arreter("Erreur : impossible d'\xE9" "crire le rapport sur la sortie standard");
}
