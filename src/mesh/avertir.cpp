// The examination of a mesh once read, and the warnings it gives on standard error:
// what a run would not say otherwise, yet makes its matrix useless.
#include <iostream>
#include <string>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"

namespace {

// The node numbers that carry mark m, the first ten of them, then the total.
std::string liste(uint8_t m, int64_t total) {
    std::string t;
    int64_t vus = 0;
    for (int64_t i = 1; i <= nbnds && vus < 10; ++i)
        if (nd_etat[i] & m) {
            t += ' ' + std::to_string(i);
            ++vus;
        }
    if (total > vus) t += " ... (" + std::to_string(total) + " en tout)";
    return t;
}

// In a terminal, the warning follows what the report has said.
void dire_dans(std::ostream& rapport, std::ostream& avis, const std::string& ligne) {
    rapport.flush();
    avis << "Attention : " << ligne << '\n';
    avis.flush();
}

}  // namespace

void examiner(Calcul& c) {
    Examen& e = c.examen;
    e = Examen{0, 0, 0, 0, 0, 0, 0, 0};
    nd_etat.resize(static_cast<std::size_t>(nbnds) + 1);  // each node's marks set below
    if (nbnds == 0) return;
    e.bx = e.hx = x[1];
    e.by = e.hy = y[1];
    for (int64_t i = 1; i <= nbnds; ++i) {
        if (x[i] < e.bx) e.bx = x[i];
        if (x[i] > e.hx) e.hx = x[i];
        if (y[i] < e.by) e.by = y[i];
        if (y[i] > e.hy) e.hy = y[i];
        nd_etat[i] = nd_seul;
    }
    // Scaled before the difference, which cannot then overflow.
    const long double lx = 1e-9L * e.hx - 1e-9L * e.bx, ly = 1e-9L * e.hy - 1e-9L * e.by;
    e.proche = lx > ly ? lx : ly;
    for (int64_t j = 1; j <= nbelts; ++j)
        for (int q = 1; q <= 3; ++q)
            if (elt[j][q] <= static_cast<uint64_t>(nbnds)) nd_etat[elt[j][q]] = 0;
    for (int64_t i = 1; i <= nbnds; ++i) {
        const long double v = y[i] < 0 ? -y[i] : y[i];
        if (sur_bord(y[i]))
            nd_etat[i] |= nd_bord;
        else if (v <= e.proche)
            nd_etat[i] |= nd_proche;
        e.seuls += (nd_etat[i] & nd_seul) != 0;
        e.proches += (nd_etat[i] & nd_proche) != 0;
        e.bords += (nd_etat[i] & nd_bord) != 0;
    }
}

void avertir(const Calcul& c) {
    const Examen& e = c.examen;
    const auto dire = [&c](const std::string& ligne) { dire_dans(c.rapport, c.avis, ligne); };
    if (nbnds > 0 && e.bords == 0)
        dire("aucun noeud sur y = 0 (y va de " + reel(e.by) + " \xE0 " + reel(e.hy) +
             ") : aucun ressort, k est la rigidit\xE9 de la plaque libre (singuli\xE8re) ; "
             "pour r\xE9soudre, tenez vous-m\xEAme des degr\xE9s de libert\xE9 (README, "
             "\xAB Using K \xBB)");
    if (e.proches == 1)
        dire("1 noeud proche de y = 0 sans y \xEAtre (0 < |y| <= " + reel(e.proche) +
             ") n'a pas de ressort :" + liste(nd_proche, 1));
    else if (e.proches > 1)
        dire(std::to_string(e.proches) + " noeuds proches de y = 0 sans y \xEAtre (0 < |y| <= " +
             reel(e.proche) + ") n'ont pas de ressort :" + liste(nd_proche, e.proches));
    if (e.seuls == 1)
        dire("1 noeud n'appartient \xE0 aucun triangle :" + liste(nd_seul, 1));
    else if (e.seuls > 1)
        dire(std::to_string(e.seuls) + " noeuds n'appartiennent \xE0 aucun triangle :" +
             liste(nd_seul, e.seuls));
}

void avertir_lecture(const Calcul& c, const Lecture& l) {
    const auto dire = [&c](const std::string& ligne) { dire_dans(c.rapport, c.avis, ligne); };
    if (l.ignores != 0)
        dire(l.ignores_liste + (l.ignores > 1 ? " ignor\xE9s" : " ignor\xE9") +
             " : ce programme n'assemble que les triangles \xE0 3 noeuds (type 2), la partie de "
             "la plaque qu'ils couvrent manque \xE0 k");
    if (l.elts_annonces != l.elts_lus) {
        const auto n = [](uint64_t v, const char* un, const char* plusieurs) {
            return std::to_string(v) + (v > 1 ? plusieurs : un);
        };
        dire("le maillage annonce " + n(l.elts_annonces, " \xE9l\xE9ment", " \xE9l\xE9ments") +
             " apr\xE8s $ELM et en contient " +
             n(l.elts_lus, " enregistrement", " enregistrements") +
             " : s'il y manque la ligne $ENDNOD, $ELM ou celle du nombre d'\xE9l\xE9ments, le "
             "premier enregistrement a \xE9t\xE9 pris pour ce nombre et son \xE9l\xE9ment n'est pas lu");
    }
}
