## K = lire_kg (chemin)
## [K, P] = lire_kg (chemin)
##
## Read the stiffness matrix "kg.vorn" written by kgvorn into a sparse matrix.
##
## The file holds, column by column, every entry of the matrix: for each column
## j = 1 ... 2(n + b), one line "k[i][j]= value" per row i = 1 ... 2n + b, then an
## empty line (n nodes, b springs). Every byte is checked against that layout; only
## the lines whose value is not "0" are parsed.
##
## K is sparse, of order 2n + b: K(i, j) is the value of line "k[i][j]", with inf,
## -inf as infinities and nan, -nan as NaN. The last b columns of the file, checked
## to be all zero, are dropped. Node k owns rows 2k - 1 (x) and 2k (y); the m-th
## spring owns row 2n + m.
##
## P is a logical sparse matrix of the same order, true where the file's value is
## not "0". Octave stores no zeros in a sparse matrix, so a "-0" of the file is a
## zero of K; it is where P & (K == 0).
##
## A file that does not have the layout of kg.vorn (cut short, a line or a block
## missing or edited, a value that is not a number, a non-zero column beyond the
## order, a value beyond the double range) raises the error "lire_kg:format", whose
## message names the line (1-based) and what was expected there.
##
## Example:
##   K = lire_kg ("kg.vorn");
##   norm (K - K', 1)          # 0: the matrix is symmetric
##
## Copy this file next to your scripts, or addpath the folder that holds it.

function [K, P] = lire_kg (chemin)
  [fid, msg] = fopen (chemin, "r");
  if (fid < 0)
    error ("lire_kg:fichier", "%s: %s", chemin, msg);
  endif
  b = fread (fid, Inf, "uint8=>uint8");
  fclose (fid);
  n = numel (b);
  if (isempty (b))
    refuser (chemin, 0, "the file is empty, it holds no matrix");
  endif
  nl = find (b == 10);
  L = numel (nl);
  if (numel (b) < 9 || ! all (b(1:9) == uint8 ("k[1][1]= ")'))
    fin = find (b == 10, 1);
    if (isempty (fin))
      fin = numel (b) + 1;
    endif
    refuser (chemin, 1, sprintf ("expected \"k[1][1]= ...\", found %s",
                                 montrer (b(1:fin - 1))));
  endif
  if (L > 0 && b(nl(1) - 1) == 13)
    refuser (chemin, 1, "the line ends in CR LF; kg.vorn has LF line ends");
  endif
  # The order 2n + b is the number of rows of the first block.
  vide = find (diff ([0; nl]) == 1, 1);
  if (isempty (vide))
    refuser (chemin, L + 1, "the file ends before the empty line that ends column 1");
  endif
  N = vide - 1;
  N1 = N + 1;
  b(end+1:end+64) = 0;                  # what a short last line may be read into

  lignes = cell (0, 1);
  textes = cell (0, 1);
  morceau = 2 ^ 21;                     # lines looked at together
  for a = 1:morceau:L
    q = (a:min (a + morceau - 1, L))';  # line numbers, 1-based
    fin = nl(q);
    debut = ones (size (q));
    debut(q > 1) = nl(q(q > 1) - 1) + 1;
    [ok, val, p] = verifier (b, q, debut, fin, N);
    mauvais = find (! ok, 1);
    if (! isempty (mauvais))
      decrire (chemin, b, q(mauvais), debut(mauvais), fin(mauvais), N);
    endif
    v = find (val);
    if (! isempty (v))
      lignes{end+1} = q(v);
      textes{end+1} = valeurs (b, debut(v) + p(v), fin(v) - 1);
    endif
  endfor
  lignes = vertcat (lignes{:}, zeros (0, 1));
  textes = vertcat (textes{:}, cell (0, 1));

  if (b(n) != 10)
    refuser (chemin, L + 1, "the file ends inside this line, with no line end (cut short?)");
  endif
  if (mod (L, N1))
    c = floor (L / N1);
    refuser (chemin, L + 1, sprintf ("the file ends in column %d after %d of its %d rows (cut short?)",
                                     c + 1, L - c * N1, N));
  endif
  C = L / N1;
  # The columns are 2(n + b) for an order of 2n + b: an even count from N to 2N - 2.
  if (mod (C, 2) || C < N || C > 2 * N - 2)
    refuser (chemin, L + 1, sprintf (["%d column blocks of %d rows: a matrix of order ", ...
                                      "2n + b is written as 2(n + b) blocks, an even ", ...
                                      "number from %d to %d"], C, N, N + mod (N, 2), 2 * N - 2));
  endif

  x = str2double (textes);
  # A finite value beyond the double range, or a tiny one that rounds to zero, cannot
  # be held as printed: say so rather than store inf or 0.
  # (str2double reads a value beyond the double range as NaN.)
  # (A zero may be written 0e+00: its digits are all zero.)
  tel = ismember (regexprep (textes, '^-', ''), {"inf", "nan"}) | ...
        ! cellfun ("isempty", regexp (textes, '^-?0(e[+-][0-9]+)?$', "once"));
  perdu = find (! tel & (isnan (x) | isinf (x) | x == 0), 1);
  if (! isempty (perdu))
    refuser (chemin, lignes(perdu), sprintf ("value %s lies beyond the range of double",
                                             montrer (uint8 (textes{perdu}))));
  endif
  t = lignes - 1;
  j = floor (t / N1) + 1;
  i = t - (j - 1) * N1 + 1;
  K = sparse (i, j, x, N, N);
  P = sparse (i, j, true, N, N);
endfunction

## Checks lines q (1-based, bytes debut ... fin - 1 of b before their line end): ok is
## false for a line that is not as the layout has it, val true for a value line, p the
## length of its text before the value. b ends with padding, so that no reading of a
## short last line goes beyond it.
function [ok, val, p] = verifier (b, q, debut, fin, N)
  N1 = N + 1;
  t = q - 1;
  c = floor (t / N1);
  r = t - c * N1;
  long = fin - debut;
  vide = r == N;
  # Digit counts and digits of the row numbers (by row) and column numbers (by block).
  [ci, gi] = chiffres ((1:N)');
  [cj, gj] = chiffres ((c(1):c(end))' + 1);
  ci(N1) = 0;
  gi(N1, :) = 0;
  k = c - c(1) + 1;
  di = ci(r + 1);
  dj = cj(k);
  p = di + dj + 7;                      # "k[" i "][" j "]= "
  # Every byte of the text before the value, at its place; the check of the line length
  # keeps the lines too short for these places out.
  s = debut;
  ok = (long >= p + 1 | vide) & (long == 0 | ! vide);
  bon = b(s) == 107 & b(s + 1) == 91 & b(s + 2 + di) == 93 & b(s + 3 + di) == 91 ...
        & b(s + 4 + di + dj) == 93 & b(s + 5 + di + dj) == 61 & b(s + 6 + di + dj) == 32;
  for m = 1:columns (gi)
    bon &= di < m | b(s + 1 + m) == gi(r + 1, m);
  endfor
  for m = 1:columns (gj)
    bon &= dj < m | b(s + 3 + di + m) == gj(k, m);
  endfor
  ok &= bon | vide;
  # Lines whose value is "0": their text ends at p + 1 bytes.
  zero = long >= 3 & b(fin - 1) == 48 & b(fin - 2) == 32 & b(fin - 3) == 61;
  ok &= ! zero | vide | long == p + 1;
  val = ok & ! vide & ! zero;
  # A value: a number as the program writes it, and in a column within the order.
  v = find (val);
  if (! isempty (v))
    textes = valeurs (b, debut(v) + p(v), fin(v) - 1);
    bon = ! cellfun ("isempty", regexp (textes, ['^-?(inf|nan|(0|[1-9][0-9]*)' ...
                                                 '(\.[0-9]*[1-9])?(e[+-][0-9]{2,})?)$'], "once"));
    ok(v) &= bon & c(v) < N;
    val(v) = ok(v);
  endif
endfunction

## The texts of bytes from(k) ... to(k) of b, as a column cellstr.
function c = valeurs (b, de, a)
  n = a - de + 1;
  k = repelem (de - [0; cumsum(n(1:end-1))] - 1, n) + (1:sum (n))';
  c = mat2cell (char (b(k))', 1, n)';
endfunction

## Digit counts of positive integers x, and their digits as characters, left-aligned.
function [d, g] = chiffres (x)
  d = ones (size (x));
  while (any (x >= 10 .^ d))
    d += x >= 10 .^ d;
  endwhile
  g = zeros (numel (x), max (d), "uint8");
  for m = 1:max (d)
    g(:, m) = (48 + mod (floor (x ./ 10 .^ (d - m)), 10)) .* (d >= m);
  endfor
endfunction

## Says what is wrong with line q (1-based), at bytes s ... f - 1 of b.
function decrire (chemin, b, q, s, f, N)
  N1 = N + 1;
  t = q - 1;
  c = floor (t / N1);
  r = t - c * N1;
  ligne = b(s:f - 1)';
  if (r == N)
    refuser (chemin, q, sprintf ("expected the empty line that ends column %d, found %s",
                                 c + 1, montrer (ligne)));
  endif
  prefixe = sprintf ("k[%d][%d]= ", r + 1, c + 1);
  if (numel (ligne) >= 3 && all (ligne(end-2:end) == "= 0"))
    refuser (chemin, q, sprintf ("expected %s, found %s", montrer ([prefixe, "0"]),
                                 montrer (ligne)));
  endif
  if (isempty (ligne))
    refuser (chemin, q, sprintf (["expected \"%s...\", found an empty line: column %d ", ...
                                  "ends after %d rows, column 1 after %d"], prefixe, c + 1, r, N));
  endif
  if (numel (ligne) <= numel (prefixe) || ! strcmp (char (ligne(1:numel (prefixe))), prefixe))
    refuser (chemin, q, sprintf ("expected \"%s...\", found %s", prefixe, montrer (ligne)));
  endif
  v = ligne(numel (prefixe) + 1:end);
  if (v(end) == 13)
    refuser (chemin, q, "the line ends in CR LF; kg.vorn has LF line ends");
  endif
  if (isempty (regexp (char (v), '^-?(inf|nan|(0|[1-9][0-9]*)(\.[0-9]*[1-9])?(e[+-][0-9]{2,})?)$', "once")))
    refuser (chemin, q, sprintf ("value %s is not a number as the program writes them",
                                 montrer (v)));
  endif
  if (c >= N)
    refuser (chemin, q, sprintf (["column %d lies beyond the order %d of the matrix and ", ...
                                  "must be all zero, found %s"], c + 1, N, montrer (v)));
  endif
  error ("lire_kg: line %d: no fault found", q);
endfunction

## A piece of the file as it may be shown in a message: cut, control bytes escaped.
function s = montrer (octets)
  octets = double (octets(:)');
  suite = "";
  if (numel (octets) > 40)
    octets = octets(1:40);
    suite = "...";
  endif
  s = "";
  for o = octets
    if (o < 32 || o == 127)
      s = [s, sprintf("\\x%02x", o)];
    else
      s = [s, char(o)];
    endif
  endfor
  s = ["'", s, suite, "'"];
endfunction

function refuser (chemin, q, quoi)
  if (q == 0)
    error ("lire_kg:format", "%s: %s", chemin, quoi);
  endif
  error ("lire_kg:format", "%s, line %d: %s", chemin, q, quoi);
endfunction
