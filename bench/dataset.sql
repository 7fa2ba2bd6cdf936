-- SPDX-License-Identifier: MIT
-- A district's school year, of any size, for the benchmarks: :schools schools, each with
-- :machines machines, :children children and :games games of 20 answers over the last 120
-- days; machine m of school s is "s<s>-aula-<m>" and belongs to school "scuola-<s>". The
-- summary is filled from them at the end, as a migration fills it.
-- Usage: psql -d quinzetta -v schools=1 -v machines=30 -v children=750 -v games=50000 -f dataset.sql
\set ON_ERROR_STOP 1
INSERT INTO quinzetta.machines (machine, school, first_game)
SELECT 's' || s || '-aula-' || m, 'scuola-' || s, now() - interval '120 days'
FROM generate_series(1, :schools) AS s, generate_series(0, :machines - 1) AS m
ON CONFLICT (machine) DO UPDATE SET school = EXCLUDED.school, first_game = EXCLUDED.first_game;
INSERT INTO quinzetta.games (machine, game_id, player, login, name, folded_name, started, ended,
                             how, right_answers, wrong_answers, score)
SELECT 's' || s || '-aula-' || (g % :machines), 'year-' || g, 1000 + g % :children,
       'bimbo' || (g % :children), 'Bimbo ' || s || '-' || (g % :children),
       'bimbo ' || s || '-' || (g % :children),
       now() - (g % 120) * interval '1 day' - (g % 7) * interval '1 hour',
       now() - (g % 120) * interval '1 day' - (g % 7) * interval '1 hour' + interval '5 minutes',
       'time-up', 15, 5, 15
FROM generate_series(1, :schools) AS s, generate_series(1, :games) AS g;
INSERT INTO quinzetta.answers (machine, game_id, seq, at_ms, factor, is_right, answer_ms, typed)
SELECT 's' || s || '-aula-' || (g % :machines), 'year-' || g, n, n * 15000, (g + n * 7) % 10,
       (g + n) % 4 <> 0, 1000 + (g * 37 + n * 101) % 6000, '35'
FROM generate_series(1, :schools) AS s, generate_series(1, :games) AS g,
     generate_series(1, 20) AS n;
SELECT quinzetta.fill_summary();
ANALYZE;
