-- SPDX-License-Identifier: MIT
-- The school's record of Quinzetta del 5: one record for every machine of a lab, kept on a
-- PostgreSQL server (15 or later) that each machine's record keeper reaches.
--
-- Apply it once, as a superuser, in a database made for it (psql reads it on its standard
-- input, so the file may lie where the server's user cannot read it):
--     createdb quinzetta
--     psql -d quinzetta -v ON_ERROR_STOP=1 </usr/share/quinzetta/school.sql
-- Applying it again changes nothing that is stored, and brings a database made by an earlier
-- version up to this one. It makes these roles:
--   quinzetta_owner     owns the tables and the functions; nobody logs in as it
--   quinzetta_machines  the machines' group: it may read the record and call quinzetta.save,
--                       nothing else; nobody logs in as it. Each machine logs in as a role of
--                       its own, a member of it (createuser --role=quinzetta_machines), whose
--                       name is the machine's name in the history: a machine's credentials
--                       can neither rewrite nor delete the history, nor save as another machine
--   quinzetta_admin     the administrator: reads the history, undoes and resets the record,
--                       sets how many seats a machine has, reads and forgets the games
--   quinzetta_teachers  the teachers' group: each teacher logs in as a member of it, and
--                       reads the games played on their school's machines, nothing else
-- One server may hold many schools (a district): the administrator names each machine's
-- school and each teacher's (quinzetta.machines, quinzetta.teachers); a teacher with no
-- school reads the machines that have none, so a single lab needs neither.
-- The administrator's role gets no password here; give it one (psql's \password), or let it
-- in by peer authentication over the server's Unix socket.

\set ON_ERROR_STOP 1
BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_owner') THEN
        CREATE ROLE quinzetta_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_machines') THEN
        CREATE ROLE quinzetta_machines NOLOGIN NOINHERIT;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_admin') THEN
        CREATE ROLE quinzetta_admin LOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_teachers') THEN
        CREATE ROLE quinzetta_teachers NOLOGIN NOINHERIT;
    END IF;
    -- A database made by an earlier version had one login for every machine: it keeps
    -- working, as one machine named after it, until each machine has its own role and the
    -- administrator drops it.
    IF EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_keeper') THEN
        GRANT quinzetta_machines TO quinzetta_keeper;
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS quinzetta AUTHORIZATION quinzetta_owner;
REVOKE ALL ON SCHEMA quinzetta FROM PUBLIC;
GRANT USAGE ON SCHEMA quinzetta TO quinzetta_machines, quinzetta_admin, quinzetta_teachers;

SET ROLE quinzetta_owner;

-- The record: one row, the best score and its holder, or neither.
CREATE TABLE IF NOT EXISTS quinzetta.record (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    score integer CHECK (score BETWEEN 0 AND 32767),
    name text,
    CHECK ((score IS NULL) = (name IS NULL))
);
INSERT INTO quinzetta.record (only_row) VALUES (true) ON CONFLICT DO NOTHING;

-- Every save or import that changed the record, every undo and reset. Those that did not
-- change it are only counted (quinzetta.counts), so that no machine can bury the history.
CREATE TABLE IF NOT EXISTS quinzetta.history (
    number bigserial PRIMARY KEY,
    at timestamptz NOT NULL DEFAULT now(),
    kind text NOT NULL CHECK (kind IN ('save', 'import', 'undo', 'reset')),
    outcome text NOT NULL CHECK (outcome IN ('saved', 'not better', 'too fast')),
    machine text,          -- the machine's role that saved, or the one whose save was undone
    save_id text,          -- given by the machine's keeper: a save is applied once
    player bigint,         -- the user whose game saved, or who ran the command
    elapsed_ms bigint,     -- a save's game: how long its clock had run
    score integer,         -- the record it set, or would have
    name text,
    before_score integer,  -- the record it found
    before_name text,
    undid bigint REFERENCES quinzetta.history (number),
    undone boolean NOT NULL DEFAULT false,
    by_role name NOT NULL DEFAULT session_user
);
ALTER TABLE quinzetta.history
    ADD COLUMN IF NOT EXISTS login text,            -- that user's login on its machine
    ADD COLUMN IF NOT EXISTS played_at timestamptz, -- when the game ended, by its machine's clock
    ADD COLUMN IF NOT EXISTS undid_from bigint;     -- an undo of a run: its first save
-- A save id is its machine's: one machine cannot take another's ids.
ALTER TABLE quinzetta.history DROP CONSTRAINT IF EXISTS history_save_id_key;
CREATE UNIQUE INDEX IF NOT EXISTS history_machine_save_id ON quinzetta.history (machine, save_id);

-- The saves that did not change the record, per day, machine and outcome.
CREATE TABLE IF NOT EXISTS quinzetta.counts (
    day date NOT NULL,
    machine text NOT NULL,
    outcome text NOT NULL,
    saves bigint NOT NULL,
    PRIMARY KEY (day, machine, outcome)
);
ALTER TABLE quinzetta.counts DROP CONSTRAINT IF EXISTS counts_outcome_check;
ALTER TABLE quinzetta.counts ADD CONSTRAINT counts_outcome_check
    CHECK (outcome IN ('not better', 'too fast', 'too many', 'game refused', 'games too many'));

-- Every game played on the machines that keep them (each machine's administrator turns that
-- on), once its game ends: whose it was, how it ended, and every answer.
CREATE TABLE IF NOT EXISTS quinzetta.games (
    machine text NOT NULL,      -- the machine's role that sent it
    game_id text NOT NULL,      -- given by the machine's keeper: a game is kept once
    player bigint,              -- the user whose game it was, on that machine
    login text,
    name text NOT NULL,         -- as typed, after the name rule
    folded_name text NOT NULL,  -- as it is matched (the keeper folds it)
    started timestamptz NOT NULL,
    ended timestamptz NOT NULL,
    how text NOT NULL CHECK (how IN ('time-up', 'exit', 'restart', 'closed', 'gone')),
    right_answers integer NOT NULL,
    wrong_answers integer NOT NULL,
    score integer NOT NULL,
    received timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (machine, game_id)
);
CREATE INDEX IF NOT EXISTS games_received ON quinzetta.games (machine, received);
CREATE INDEX IF NOT EXISTS games_folded_name ON quinzetta.games (folded_name);
CREATE TABLE IF NOT EXISTS quinzetta.answers (
    machine text NOT NULL,
    game_id text NOT NULL,
    seq integer NOT NULL,
    at_ms bigint NOT NULL,      -- after the game began
    factor smallint NOT NULL CHECK (factor BETWEEN 0 AND 9),
    is_right boolean NOT NULL,
    answer_ms integer NOT NULL, -- from its question
    typed text NOT NULL,
    PRIMARY KEY (machine, game_id, seq),
    FOREIGN KEY (machine, game_id) REFERENCES quinzetta.games ON DELETE CASCADE
);

-- Each machine that saved: its seats (the players it can have at once, 1 but on a terminal
-- server) and its saves in the current minute, at most twelve a seat.
CREATE TABLE IF NOT EXISTS quinzetta.machines (
    machine text PRIMARY KEY,
    seats integer NOT NULL DEFAULT 1 CHECK (seats BETWEEN 1 AND 1000),
    minute timestamptz,
    saves integer NOT NULL DEFAULT 0
);

ALTER TABLE quinzetta.machines
    ADD COLUMN IF NOT EXISTS school text,              -- set by the administrator, for a district
    ADD COLUMN IF NOT EXISTS first_game timestamptz;   -- when it sent its first game kept

-- Each teacher's school, set by the administrator; a teacher not here reads the machines that
-- have no school.
CREATE TABLE IF NOT EXISTS quinzetta.teachers (
    teacher name PRIMARY KEY,
    school text NOT NULL
);

-- The time zone the school's days are told in: a game's day, il registro's periods and
-- --forget-before's day are this zone's.
CREATE TABLE IF NOT EXISTS quinzetta.settings (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    time_zone text NOT NULL DEFAULT 'Europe/Rome',
    summary_filled boolean NOT NULL DEFAULT false
);
INSERT INTO quinzetta.settings (only_row) VALUES (true) ON CONFLICT DO NOTHING;

-- What il registro reads, kept by quinzetta.add_game as each game arrives, in the game's own
-- transaction, so that no read ever goes through the answers: for each child (the folded
-- name), machine and day, the name last typed, the logins and the games; for each fact, how
-- many times it was asked and how many were right; and the answers' times, in steps of
-- 100 ms (step 30 begins at 3 s, step 60 at 6 s; step 100 holds 10 s and longer), all of
-- them and the right ones.
CREATE TABLE IF NOT EXISTS quinzetta.child_days (
    machine text NOT NULL,
    day date NOT NULL,
    folded_name text NOT NULL,
    name text NOT NULL,
    name_started timestamptz NOT NULL, -- when the game that typed it began
    logins text[] NOT NULL,
    games integer NOT NULL,
    PRIMARY KEY (machine, day, folded_name)
);
CREATE INDEX IF NOT EXISTS child_days_folded_name ON quinzetta.child_days (folded_name);
CREATE TABLE IF NOT EXISTS quinzetta.fact_days (
    machine text NOT NULL,
    day date NOT NULL,
    folded_name text NOT NULL,
    factor smallint NOT NULL,
    asked integer NOT NULL,
    answered_right integer NOT NULL,
    -- The counts beside the key: a school's days are read from the index alone, however many
    -- schools the table holds.
    PRIMARY KEY (machine, day, folded_name, factor) INCLUDE (asked, answered_right)
);
CREATE INDEX IF NOT EXISTS fact_days_folded_name ON quinzetta.fact_days (folded_name);
CREATE TABLE IF NOT EXISTS quinzetta.fact_times (
    folded_name text NOT NULL,
    machine text NOT NULL,
    day date NOT NULL,
    factor smallint NOT NULL,
    step smallint NOT NULL CHECK (step BETWEEN 0 AND 100),
    answers integer NOT NULL,
    answered_right integer NOT NULL,
    PRIMARY KEY (folded_name, machine, day, factor, step)
);

-- The day of a time, in the school's time zone.
CREATE OR REPLACE FUNCTION quinzetta.day_of(p_at timestamptz) RETURNS date
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp
AS $$ SELECT (p_at AT TIME ZONE s.time_zone)::date FROM quinzetta.settings s $$;

-- The first instant of a day, in the school's time zone.
CREATE OR REPLACE FUNCTION quinzetta.day_start(p_day date) RETURNS timestamptz
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp
AS $$ SELECT p_day::timestamp AT TIME ZONE s.time_zone FROM quinzetta.settings s $$;

-- The machines whose games the session's login reads: every one for the administrator, the
-- machines of their school for a teacher.
CREATE OR REPLACE VIEW quinzetta.readable_machines WITH (security_barrier) AS
    SELECT m.machine, m.first_game FROM quinzetta.machines m
    WHERE pg_has_role(session_user, 'quinzetta_admin', 'MEMBER')
       OR m.school IS NOT DISTINCT FROM
          (SELECT t.school FROM quinzetta.teachers t WHERE t.teacher = session_user);
-- The games and answers of those machines.
CREATE OR REPLACE VIEW quinzetta.readable_games WITH (security_barrier) AS
    SELECT g.* FROM quinzetta.games g
    WHERE g.machine IN (SELECT r.machine FROM quinzetta.readable_machines r);
CREATE OR REPLACE VIEW quinzetta.readable_answers WITH (security_barrier) AS
    SELECT a.* FROM quinzetta.answers a
    WHERE a.machine IN (SELECT r.machine FROM quinzetta.readable_machines r);

REVOKE ALL ON quinzetta.record, quinzetta.history, quinzetta.counts, quinzetta.machines,
    quinzetta.games, quinzetta.answers, quinzetta.teachers, quinzetta.settings,
    quinzetta.child_days, quinzetta.fact_days, quinzetta.fact_times,
    quinzetta.readable_machines, quinzetta.readable_games, quinzetta.readable_answers
    FROM PUBLIC;
-- Teachers read the games through the views only: a district's teacher reads no other
-- school's.
REVOKE SELECT ON quinzetta.games, quinzetta.answers FROM quinzetta_teachers;
GRANT SELECT ON quinzetta.readable_machines, quinzetta.readable_games,
    quinzetta.readable_answers TO quinzetta_teachers, quinzetta_admin;
GRANT SELECT ON quinzetta.games, quinzetta.answers, quinzetta.teachers, quinzetta.settings
    TO quinzetta_admin;
GRANT DELETE ON quinzetta.games, quinzetta.answers TO quinzetta_admin;
GRANT INSERT, UPDATE, DELETE ON quinzetta.teachers TO quinzetta_admin;
GRANT UPDATE (school) ON quinzetta.machines TO quinzetta_admin;
REVOKE ALL ON SEQUENCE quinzetta.history_number_seq FROM PUBLIC;
GRANT SELECT ON quinzetta.record, quinzetta.history, quinzetta.counts, quinzetta.machines
    TO quinzetta_admin;
GRANT INSERT (machine, seats, school), UPDATE (seats) ON quinzetta.machines TO quinzetta_admin;

CREATE OR REPLACE FUNCTION quinzetta.current_record(OUT record_score integer, OUT record_name text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$ SELECT r.score, r.name FROM quinzetta.record r $$;

-- The save of an earlier version, which took the machine's name from the machine: gone.
DROP FUNCTION IF EXISTS quinzetta.save(text, text, text, integer, text, bigint, bigint);

-- A save, once: the record is replaced only by a better score, and only by one that the
-- game's time allows (a right answer takes at least 400 ms, a game at most 305 s). The
-- machine is the role that logged in. A save already applied (its save_id is in the history
-- for this machine) is answered as it was, not applied again. Twelve saves a minute for each
-- of the machine's seats: past them a save is refused and counted. A save waits at most a
-- few seconds for another transaction's hold on the record; the keeper then keeps it for later.
CREATE OR REPLACE FUNCTION quinzetta.save(p_save_id text, p_kind text, p_score integer,
                                          p_name text, p_player bigint, p_login text,
                                          p_elapsed_ms bigint, p_played_at bigint,
                                          OUT outcome text, OUT record_score integer,
                                          OUT record_name text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
SET lock_timeout = '2s'
AS $$
DECLARE
    machine_name text := session_user;
    old quinzetta.record%ROWTYPE;
    earlier text;
    used integer;
    allowed integer;
BEGIN
    IF p_save_id IS NULL OR length(p_save_id) NOT BETWEEN 1 AND 100
       OR p_kind IS NULL OR p_kind NOT IN ('save', 'import')
       OR p_score IS NULL OR p_score NOT BETWEEN 0 AND 32767
       OR p_name IS NULL OR octet_length(p_name) > 1024
       OR octet_length(p_login) > 256 THEN
        RAISE EXCEPTION 'not a save the game makes' USING ERRCODE = '22023';
    END IF;
    SELECT h.outcome INTO earlier FROM quinzetta.history h
        WHERE h.machine = machine_name AND h.save_id = p_save_id;
    IF FOUND THEN
        outcome := earlier; -- answered as it was
        SELECT r.score, r.name INTO record_score, record_name FROM quinzetta.record r;
        RETURN;
    END IF;
    INSERT INTO quinzetta.machines (machine) VALUES (machine_name) ON CONFLICT DO NOTHING;
    UPDATE quinzetta.machines m
        SET saves = CASE WHEN m.minute = date_trunc('minute', now()) THEN m.saves + 1 ELSE 1 END,
            minute = date_trunc('minute', now())
        WHERE m.machine = machine_name
        RETURNING m.saves, m.seats * 12 INTO used, allowed;
    IF used > allowed THEN
        outcome := 'too many';
    ELSE
        -- One save at a time: of two at the same instant, the second sees the first's record
        -- (and the first's id, when they are one save sent twice).
        SELECT * INTO old FROM quinzetta.record FOR UPDATE;
        SELECT h.outcome INTO earlier FROM quinzetta.history h
            WHERE h.machine = machine_name AND h.save_id = p_save_id;
        IF FOUND THEN
            outcome := earlier;
        ELSIF p_score > LEAST(GREATEST(COALESCE(p_elapsed_ms, 0), 0), 305000) / 400 THEN
            outcome := 'too fast';
        ELSIF p_score <= COALESCE(old.score, 0) THEN
            outcome := 'not better';
        ELSE
            outcome := 'saved';
            UPDATE quinzetta.record SET score = p_score, name = p_name;
        END IF;
    END IF;
    IF earlier IS NOT NULL THEN
        NULL;
    ELSIF outcome = 'saved' THEN
        INSERT INTO quinzetta.history (kind, outcome, machine, save_id, player, login,
                                       elapsed_ms, played_at, score, name, before_score,
                                       before_name)
        VALUES (p_kind, outcome, machine_name, p_save_id, p_player, p_login, p_elapsed_ms,
                to_timestamp(p_played_at), p_score, p_name, old.score, old.name);
    ELSE
        INSERT INTO quinzetta.counts AS c (day, machine, outcome, saves)
        VALUES (current_date, machine_name, outcome, 1)
        ON CONFLICT ON CONSTRAINT counts_pkey DO UPDATE SET saves = c.saves + 1;
    END IF;
    SELECT r.score, r.name INTO record_score, record_name FROM quinzetta.record r;
END
$$;

-- Adds a kept game to the summary il registro reads. Each game's rows are written in one
-- order (machine, day, child, fact), so two games written at once wait for each other, never
-- deadlock.
CREATE OR REPLACE FUNCTION quinzetta.summarize_game(p_machine text, p_game_id text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    game quinzetta.games%ROWTYPE;
    game_day date;
BEGIN
    SELECT * INTO game FROM quinzetta.games g
        WHERE g.machine = p_machine AND g.game_id = p_game_id;
    game_day := quinzetta.day_of(game.started);
    IF NOT EXISTS (SELECT FROM quinzetta.machines m
                   WHERE m.machine = p_machine AND m.first_game IS NOT NULL) THEN
        INSERT INTO quinzetta.machines AS m (machine, first_game) VALUES (p_machine, now())
            ON CONFLICT (machine) DO UPDATE SET first_game = COALESCE(m.first_game, now());
    END IF;
    INSERT INTO quinzetta.child_days AS c (machine, day, folded_name, name, name_started,
                                           logins, games)
    VALUES (p_machine, game_day, game.folded_name, game.name, game.started,
            CASE WHEN game.login IS NULL THEN '{}'::text[] ELSE ARRAY[game.login] END, 1)
    ON CONFLICT (machine, day, folded_name) DO UPDATE SET
        name = CASE WHEN EXCLUDED.name_started >= c.name_started THEN EXCLUDED.name
                    ELSE c.name END,
        name_started = GREATEST(c.name_started, EXCLUDED.name_started),
        logins = CASE WHEN game.login IS NULL OR game.login = ANY (c.logins) THEN c.logins
                      ELSE c.logins || game.login END,
        games = c.games + 1;
    INSERT INTO quinzetta.fact_days AS f (machine, day, folded_name, factor, asked,
                                          answered_right)
    SELECT p_machine, game_day, game.folded_name, a.factor, count(*),
           count(*) FILTER (WHERE a.is_right)
    FROM quinzetta.answers a WHERE a.machine = p_machine AND a.game_id = p_game_id
    GROUP BY a.factor ORDER BY a.factor
    ON CONFLICT (machine, day, folded_name, factor) DO UPDATE SET
        asked = f.asked + EXCLUDED.asked, answered_right = f.answered_right + EXCLUDED.answered_right;
    INSERT INTO quinzetta.fact_times AS t (folded_name, machine, day, factor, step, answers,
                                           answered_right)
    SELECT game.folded_name, p_machine, game_day, a.factor, LEAST(a.answer_ms / 100, 100),
           count(*), count(*) FILTER (WHERE a.is_right)
    FROM quinzetta.answers a WHERE a.machine = p_machine AND a.game_id = p_game_id
    GROUP BY a.factor, 5 ORDER BY a.factor, 5
    ON CONFLICT (folded_name, machine, day, factor, step) DO UPDATE SET
        answers = t.answers + EXCLUDED.answers,
        answered_right = t.answered_right + EXCLUDED.answered_right;
END
$$;

-- A machine's game, once its game ends, in one call: applied once by its id, and only as a
-- child's game can be: no more answers than one each 20 ms (Enter held down), no more right
-- ones than the record's 400 ms allows, each answer as the answer box takes it (four digits at
-- most) and judged right only when it is the product (nothing typed reads as 0), none timed from before its game (5 s of
-- grace for a keeper slow to read it) nor past the game's 305 s, a game no longer than that
-- (and the same grace, a second for the rounding) begun neither more than a day ahead nor more
-- than the 400 days games are kept ago, at most 60 games an hour for each of the machine's
-- seats. p_answers holds a line an answer: at-ms, factor, 0 or 1, answer-ms and what was
-- typed, split by tabs. What is refused is counted.
CREATE OR REPLACE FUNCTION quinzetta.add_game(p_game_id text, p_player bigint, p_login text,
                                              p_name text, p_folded_name text,
                                              p_started bigint, p_ended bigint, p_how text,
                                              p_answers text, OUT outcome text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
SET lock_timeout = '2s'
AS $$
DECLARE
    machine_name text := session_user;
    fields text[];
    line text;
    n integer := 0;
    rights integer := 0;
    at bigint;
    last_at bigint := 0;
    begun integer;
    allowed integer;
BEGIN
    IF p_game_id IS NULL OR length(p_game_id) NOT BETWEEN 1 AND 100
       OR p_name IS NULL OR octet_length(p_name) > 1024
       OR p_folded_name IS NULL OR octet_length(p_folded_name) > 1024
       OR octet_length(p_login) > 256
       OR p_how IS NULL OR p_how NOT IN ('time-up', 'exit', 'restart', 'closed', 'gone')
       OR p_started IS NULL OR p_ended IS NULL OR p_ended < p_started
       OR p_answers IS NULL OR octet_length(p_answers) > 200000 THEN
        RAISE EXCEPTION 'not a game the game plays' USING ERRCODE = '22023';
    END IF;
    IF EXISTS (SELECT FROM quinzetta.games g
               WHERE g.machine = machine_name AND g.game_id = p_game_id) THEN
        outcome := 'kept';
        RETURN;
    END IF;
    SELECT count(*) INTO begun FROM quinzetta.games g
        WHERE g.machine = machine_name AND g.received > now() - interval '1 hour';
    SELECT COALESCE(max(m.seats), 1) * 60 INTO allowed FROM quinzetta.machines m
        WHERE m.machine = machine_name;
    IF p_ended > p_started + 311
       OR p_started > extract(epoch FROM now())::bigint + 86400
       OR p_started < extract(epoch FROM now() - interval '400 days')::bigint THEN
        outcome := 'game refused'; -- longer than a game, or begun when no game is kept
    ELSIF begun >= allowed THEN
        outcome := 'games too many';
    ELSE
        outcome := 'kept';
        INSERT INTO quinzetta.games (machine, game_id, player, login, name, folded_name, started,
                                     ended, how, right_answers, wrong_answers, score)
        VALUES (machine_name, p_game_id, p_player, p_login, p_name, p_folded_name,
                to_timestamp(p_started), to_timestamp(p_ended), p_how, 0, 0, 0);
        FOREACH line IN ARRAY string_to_array(p_answers, E'\n') LOOP
            CONTINUE WHEN line = '';
            fields := string_to_array(line, E'\t');
            IF array_length(fields, 1) <> 5 OR fields[1] !~ '^[0-9]{1,9}$'
               OR fields[2] !~ '^[0-9]$' OR fields[3] NOT IN ('0', '1')
               OR fields[4] !~ '^[0-9]{1,9}$' OR fields[5] !~ '^[0-9]{0,4}$' THEN
                outcome := 'game refused';
                EXIT;
            END IF;
            at := fields[1]::bigint;
            n := n + 1;
            rights := rights + fields[3]::integer;
            IF (fields[3] = '1') <> (COALESCE(NULLIF(fields[5], '')::integer, 0)
                                     = 5 * fields[2]::integer)
               OR fields[4]::bigint > at + 5000 OR at > 305000
               OR at < last_at OR n > 1 + at / 20 OR rights > (at + 400) / 400 THEN
                outcome := 'game refused';
                EXIT;
            END IF;
            last_at := at;
            INSERT INTO quinzetta.answers (machine, game_id, seq, at_ms, factor, is_right,
                                           answer_ms, typed)
            VALUES (machine_name, p_game_id, n, at, fields[2]::smallint, fields[3] = '1',
                    fields[4]::integer, fields[5]);
        END LOOP;
        IF outcome = 'kept' AND n = 0 THEN
            outcome := 'game refused'; -- a game with no answer is not kept
        END IF;
        IF outcome = 'kept' THEN
            UPDATE quinzetta.games g
                SET right_answers = rights, wrong_answers = n - rights, score = rights
                WHERE g.machine = machine_name AND g.game_id = p_game_id;
            PERFORM quinzetta.summarize_game(machine_name, p_game_id);
        ELSE
            DELETE FROM quinzetta.games g
                WHERE g.machine = machine_name AND g.game_id = p_game_id;
        END IF;
    END IF;
    IF outcome <> 'kept' THEN
        INSERT INTO quinzetta.counts AS c (day, machine, outcome, saves)
        VALUES (current_date, machine_name, outcome, 1)
        ON CONFLICT ON CONSTRAINT counts_pkey DO UPDATE SET saves = c.saves + 1;
    END IF;
END
$$;

-- Puts back the record that stood before target and the saves after it, marked undone, and
-- writes the undo's history line, for the machine of target.
CREATE OR REPLACE FUNCTION quinzetta.undo_from(target quinzetta.history, last bigint,
                                               p_player bigint)
RETURNS SETOF quinzetta.history
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    now_record quinzetta.record%ROWTYPE;
BEGIN
    SELECT * INTO now_record FROM quinzetta.record FOR UPDATE;
    UPDATE quinzetta.record SET score = target.before_score, name = target.before_name;
    UPDATE quinzetta.history SET undone = true
        WHERE number BETWEEN target.number AND last AND outcome = 'saved' AND NOT undone
              AND kind IN ('save', 'import', 'reset');
    RETURN QUERY
        INSERT INTO quinzetta.history (kind, outcome, machine, player, score, name,
                                       before_score, before_name, undid, undid_from)
        VALUES ('undo', 'saved', target.machine, p_player, target.before_score,
                target.before_name, now_record.score, now_record.name, last,
                NULLIF(target.number, last))
        RETURNING *;
END
$$;

-- The administrator's undo: puts back the record that stood before the newest save, import
-- or reset not yet undone. Returns the history line it wrote, or nothing.
CREATE OR REPLACE FUNCTION quinzetta.undo(p_player bigint)
RETURNS SETOF quinzetta.history
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    target quinzetta.history%ROWTYPE;
BEGIN
    PERFORM FROM quinzetta.record FOR UPDATE;
    SELECT * INTO target FROM quinzetta.history h
        WHERE h.kind IN ('save', 'import', 'reset') AND h.outcome = 'saved' AND NOT h.undone
        ORDER BY h.number DESC LIMIT 1;
    IF FOUND THEN
        RETURN QUERY SELECT * FROM quinzetta.undo_from(target, target.number, p_player);
    END IF;
END
$$;

-- The administrator's undo of one user's latest run of saves (theirs, with nobody else's
-- between), on one machine or on any: the record that stood before the run, in one history
-- line. Nothing when they have no save to undo; refused (QZ001) when others saved after them.
CREATE OR REPLACE FUNCTION quinzetta.undo_user(p_login text, p_machine text, p_player bigint)
RETURNS SETOF quinzetta.history
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    entry quinzetta.history%ROWTYPE;
    first quinzetta.history%ROWTYPE;
    last bigint;
    theirs boolean;
BEGIN
    PERFORM FROM quinzetta.record FOR UPDATE;
    FOR entry IN SELECT * FROM quinzetta.history h
        WHERE h.kind IN ('save', 'import', 'reset') AND h.outcome = 'saved' AND NOT h.undone
        ORDER BY h.number DESC
    LOOP
        theirs := entry.kind <> 'reset' AND entry.login = p_login
                  AND (p_machine IS NULL OR entry.machine = p_machine);
        IF NOT theirs THEN
            EXIT WHEN last IS NOT NULL;
            -- Someone else's stands after theirs: refused, if they have one further back.
            IF EXISTS (SELECT FROM quinzetta.history h
                       WHERE h.kind IN ('save', 'import') AND h.outcome = 'saved'
                             AND NOT h.undone AND h.number < entry.number
                             AND h.login = p_login
                             AND (p_machine IS NULL OR h.machine = p_machine)) THEN
                RAISE EXCEPTION 'others saved since' USING ERRCODE = 'QZ001';
            END IF;
            RETURN;
        END IF;
        last := COALESCE(last, entry.number);
        first := entry;
    END LOOP;
    IF last IS NOT NULL THEN
        RETURN QUERY SELECT * FROM quinzetta.undo_from(first, last, p_player);
    END IF;
END
$$;

-- The administrator's forgetting of a name: in the history lines given (their record's name,
-- and the name of the record they replaced), a mark instead. The games go by a DELETE.
CREATE OR REPLACE FUNCTION quinzetta.forget_names(p_names bigint[], p_before_names bigint[])
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    changed integer;
BEGIN
    UPDATE quinzetta.history SET
        name = CASE WHEN number = ANY (p_names) THEN '[nome dimenticato]' ELSE name END,
        before_name = CASE WHEN number = ANY (p_before_names) THEN '[nome dimenticato]'
                           ELSE before_name END
        WHERE number = ANY (p_names) OR number = ANY (p_before_names);
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed;
END
$$;

-- The administrator's reset: no record at all.
CREATE OR REPLACE FUNCTION quinzetta.reset(p_player bigint)
RETURNS SETOF quinzetta.history
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    now_record quinzetta.record%ROWTYPE;
BEGIN
    SELECT * INTO now_record FROM quinzetta.record FOR UPDATE;
    UPDATE quinzetta.record SET score = NULL, name = NULL;
    RETURN QUERY
        INSERT INTO quinzetta.history (kind, outcome, player, before_score, before_name)
        VALUES ('reset', 'saved', p_player, now_record.score, now_record.name)
        RETURNING *;
END
$$;

-- Il registro's grid: each child's counts of each fact over the days p_from to p_to (both
-- included), of the machines the session's login reads (one of them, unless p_machine is
-- null), children by their folded name, facts in order.
CREATE OR REPLACE FUNCTION quinzetta.grid(p_from date, p_to date, p_machine text)
RETURNS TABLE (folded_name text, name text, logins text, factor smallint, asked bigint,
               answered_right bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    chosen text[] := ARRAY(SELECT r.machine FROM quinzetta.readable_machines r
                           WHERE p_machine IS NULL OR r.machine = p_machine);
BEGIN
    -- Planned for the days and machines asked, each time (a plan made for any misjudges
    -- them), and read by the machines' keys, never by a scan of every school's rows.
    RETURN QUERY EXECUTE $query$
    WITH days AS (
        SELECT c.* FROM quinzetta.child_days c
        WHERE c.machine = ANY ($3) AND c.day BETWEEN $1 AND $2),
    children AS (
        SELECT d.folded_name, (array_agg(d.name ORDER BY d.name_started DESC))[1] AS name
        FROM days d GROUP BY d.folded_name),
    logins AS (
        SELECT d.folded_name, string_agg(DISTINCT l.login, ',' ORDER BY l.login) AS logins
        FROM days d CROSS JOIN LATERAL unnest(d.logins) AS l(login) GROUP BY d.folded_name),
    facts AS (
        SELECT f.folded_name, f.factor, sum(f.asked)::bigint AS asked,
               sum(f.answered_right)::bigint AS answered_right
        FROM quinzetta.fact_days f
        WHERE f.machine = ANY ($3) AND f.day BETWEEN $1 AND $2 GROUP BY f.folded_name, f.factor)
    SELECT f.folded_name, c.name, coalesce(l.logins, ''), f.factor, f.asked, f.answered_right
    FROM facts f JOIN children c USING (folded_name) LEFT JOIN logins l USING (folded_name)
    ORDER BY f.folded_name, f.factor
    $query$ USING p_from, p_to, chosen;
END
$$;

-- A child's games over those days, oldest first.
CREATE OR REPLACE FUNCTION quinzetta.child_games(p_folded_name text, p_from date, p_to date,
                                                 p_machine text)
RETURNS TABLE (started bigint, seconds bigint, how text, right_answers integer,
               wrong_answers integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT extract(epoch FROM g.started)::bigint, extract(epoch FROM g.ended - g.started)::bigint,
           g.how, g.right_answers, g.wrong_answers
    FROM quinzetta.games g
    WHERE g.folded_name = p_folded_name
      AND g.started >= quinzetta.day_start(p_from) AND g.started < quinzetta.day_start(p_to + 1)
      AND g.machine IN (SELECT r.machine FROM quinzetta.readable_machines r
                        WHERE p_machine IS NULL OR r.machine = p_machine)
    ORDER BY g.started
$$;

-- A child's answers' times over those days, fact by fact: how many, all and the right ones,
-- in each step of 100 ms.
CREATE OR REPLACE FUNCTION quinzetta.child_times(p_folded_name text, p_from date, p_to date,
                                                 p_machine text)
RETURNS TABLE (factor smallint, step smallint, answers bigint, answered_right bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT t.factor, t.step, sum(t.answers)::bigint, sum(t.answered_right)::bigint
    FROM quinzetta.fact_times t
    WHERE t.folded_name = p_folded_name AND t.day BETWEEN p_from AND p_to
      AND t.machine IN (SELECT r.machine FROM quinzetta.readable_machines r
                        WHERE p_machine IS NULL OR r.machine = p_machine)
    GROUP BY t.factor, t.step ORDER BY t.factor, t.step
$$;

-- The machines that sent games, of those the session's login reads.
CREATE OR REPLACE FUNCTION quinzetta.game_machines() RETURNS SETOF text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT r.machine FROM quinzetta.readable_machines r WHERE r.first_game IS NOT NULL
    ORDER BY r.machine
$$;

-- The administrator's forgetting of a child: their games and what the summary holds of them.
CREATE OR REPLACE FUNCTION quinzetta.forget_child(p_folded_name text) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    gone bigint;
BEGIN
    DELETE FROM quinzetta.games g WHERE g.folded_name = p_folded_name;
    GET DIAGNOSTICS gone = ROW_COUNT;
    DELETE FROM quinzetta.child_days c WHERE c.folded_name = p_folded_name;
    DELETE FROM quinzetta.fact_days f WHERE f.folded_name = p_folded_name;
    DELETE FROM quinzetta.fact_times t WHERE t.folded_name = p_folded_name;
    RETURN gone;
END
$$;

-- The administrator's forgetting of every game begun before a day (the school's time zone),
-- and of the summary's days before it.
CREATE OR REPLACE FUNCTION quinzetta.forget_before(p_day date) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    gone bigint;
BEGIN
    DELETE FROM quinzetta.games g WHERE g.started < quinzetta.day_start(p_day);
    GET DIAGNOSTICS gone = ROW_COUNT;
    DELETE FROM quinzetta.child_days c WHERE c.day < p_day;
    DELETE FROM quinzetta.fact_days f WHERE f.day < p_day;
    DELETE FROM quinzetta.fact_times t WHERE t.day < p_day;
    RETURN gone;
END
$$;

-- The summary as a recount from the games and answers gives it: what fill_summary writes and
-- summary_drift compares with.
CREATE OR REPLACE VIEW quinzetta.recounted_child_days AS
    SELECT g.machine, quinzetta.day_of(g.started) AS day, g.folded_name,
           (array_agg(g.name ORDER BY g.started DESC))[1] AS name, max(g.started) AS name_started,
           coalesce(array_agg(DISTINCT g.login ORDER BY g.login)
                    FILTER (WHERE g.login IS NOT NULL), '{}') AS logins,
           count(*)::integer AS games
    FROM quinzetta.games g GROUP BY 1, 2, 3;
CREATE OR REPLACE VIEW quinzetta.recounted_fact_days AS
    SELECT g.machine, quinzetta.day_of(g.started) AS day, g.folded_name, a.factor,
           count(*)::integer AS asked, (count(*) FILTER (WHERE a.is_right))::integer AS answered_right
    FROM quinzetta.games g JOIN quinzetta.answers a USING (machine, game_id)
    GROUP BY 1, 2, 3, 4;
CREATE OR REPLACE VIEW quinzetta.recounted_fact_times AS
    SELECT g.folded_name, g.machine, quinzetta.day_of(g.started) AS day, a.factor,
           LEAST(a.answer_ms / 100, 100)::smallint AS step, count(*)::integer AS answers,
           (count(*) FILTER (WHERE a.is_right))::integer AS answered_right
    FROM quinzetta.games g JOIN quinzetta.answers a USING (machine, game_id)
    GROUP BY 1, 2, 3, 4, 5;
REVOKE ALL ON quinzetta.recounted_child_days, quinzetta.recounted_fact_days,
    quinzetta.recounted_fact_times FROM PUBLIC;

-- The administrator's check of the summary: how many of its rows a recount from the games
-- and answers does not give as they stand (0 when it is true).
CREATE OR REPLACE FUNCTION quinzetta.summary_drift() RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    WITH days AS (SELECT * FROM quinzetta.recounted_child_days),
    kept_days AS (
        SELECT c.machine, c.day, c.folded_name, c.name, c.name_started,
               array(SELECT l FROM unnest(c.logins) AS l ORDER BY l) AS logins, c.games
        FROM quinzetta.child_days c),
    facts AS (SELECT * FROM quinzetta.recounted_fact_days),
    kept_facts AS (
        SELECT f.machine, f.day, f.folded_name, f.factor, f.asked, f.answered_right
        FROM quinzetta.fact_days f),
    times AS (SELECT * FROM quinzetta.recounted_fact_times),
    kept_times AS (
        SELECT t.folded_name, t.machine, t.day, t.factor, t.step, t.answers, t.answered_right
        FROM quinzetta.fact_times t)
    SELECT (SELECT count(*) FROM ((SELECT * FROM days EXCEPT ALL SELECT * FROM kept_days)
                                  UNION ALL (SELECT * FROM kept_days EXCEPT ALL SELECT * FROM days)) d)
         + (SELECT count(*) FROM ((SELECT * FROM facts EXCEPT ALL SELECT * FROM kept_facts)
                                  UNION ALL (SELECT * FROM kept_facts EXCEPT ALL SELECT * FROM facts)) f)
         + (SELECT count(*) FROM ((SELECT * FROM times EXCEPT ALL SELECT * FROM kept_times)
                                  UNION ALL (SELECT * FROM kept_times EXCEPT ALL SELECT * FROM times)) t)
$$;

-- The summary made again from the games and answers: once for a database of an earlier version,
-- which kept its games without one, and whenever the administrator asks (games loaded by
-- other means, say).
CREATE OR REPLACE FUNCTION quinzetta.fill_summary() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    LOCK TABLE quinzetta.child_days, quinzetta.fact_days, quinzetta.fact_times IN EXCLUSIVE MODE;
    DELETE FROM quinzetta.child_days;
    DELETE FROM quinzetta.fact_days;
    DELETE FROM quinzetta.fact_times;
    INSERT INTO quinzetta.machines AS m (machine, first_game)
    SELECT g.machine, min(g.received) FROM quinzetta.games g GROUP BY g.machine
    ON CONFLICT (machine) DO UPDATE SET first_game = COALESCE(m.first_game, EXCLUDED.first_game);
    INSERT INTO quinzetta.child_days SELECT * FROM quinzetta.recounted_child_days;
    INSERT INTO quinzetta.fact_days SELECT * FROM quinzetta.recounted_fact_days;
    INSERT INTO quinzetta.fact_times SELECT * FROM quinzetta.recounted_fact_times;
    UPDATE quinzetta.settings SET summary_filled = true;
END
$$;

-- A database of an earlier version: its summary filled, once.
DO $$
BEGIN
    IF NOT (SELECT s.summary_filled FROM quinzetta.settings s) THEN
        PERFORM quinzetta.fill_summary();
    END IF;
END
$$;

REVOKE ALL ON FUNCTION quinzetta.current_record(),
    quinzetta.save(text, text, integer, text, bigint, text, bigint, bigint),
    quinzetta.undo_from(quinzetta.history, bigint, bigint), quinzetta.undo(bigint),
    quinzetta.undo_user(text, text, bigint), quinzetta.reset(bigint),
    quinzetta.add_game(text, bigint, text, text, text, bigint, bigint, text, text),
    quinzetta.forget_names(bigint[], bigint[]), quinzetta.summarize_game(text, text),
    quinzetta.grid(date, date, text), quinzetta.child_games(text, date, date, text),
    quinzetta.child_times(text, date, date, text), quinzetta.game_machines(),
    quinzetta.forget_child(text), quinzetta.forget_before(date), quinzetta.summary_drift(),
    quinzetta.fill_summary() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION quinzetta.forget_names(bigint[], bigint[]),
    quinzetta.forget_child(text), quinzetta.forget_before(date), quinzetta.summary_drift(),
    quinzetta.fill_summary() TO quinzetta_admin;
GRANT EXECUTE ON FUNCTION quinzetta.grid(date, date, text),
    quinzetta.child_games(text, date, date, text), quinzetta.child_times(text, date, date, text),
    quinzetta.game_machines() TO quinzetta_teachers, quinzetta_admin;
GRANT EXECUTE ON FUNCTION
    quinzetta.add_game(text, bigint, text, text, text, bigint, bigint, text, text)
    TO quinzetta_machines;
GRANT EXECUTE ON FUNCTION quinzetta.current_record() TO quinzetta_machines, quinzetta_admin;
GRANT EXECUTE ON FUNCTION quinzetta.save(text, text, integer, text, bigint, text, bigint, bigint)
    TO quinzetta_machines;
GRANT EXECUTE ON FUNCTION quinzetta.undo(bigint), quinzetta.undo_user(text, text, bigint),
    quinzetta.reset(bigint) TO quinzetta_admin;

RESET ROLE;
COMMIT;
