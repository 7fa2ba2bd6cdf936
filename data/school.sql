-- SPDX-License-Identifier: MIT
-- The school's record of Quinzetta del 5: one record for every machine of a lab, kept on a
-- PostgreSQL server (15 or later) that each machine's record keeper reaches.
--
-- Apply it once, as a superuser, in a database made for it:
--     createdb quinzetta
--     psql -d quinzetta -v ON_ERROR_STOP=1 -f /usr/share/quinzetta/school.sql
-- Applying it again changes nothing that is stored. It makes three roles:
--   quinzetta_owner   owns the tables and the functions; nobody logs in as it
--   quinzetta_keeper  the machines' keepers log in as it: they may read the record and call
--                     quinzetta.save, nothing else, so that a machine's credentials can
--                     neither rewrite nor delete the history
--   quinzetta_admin   the administrator: reads the history, undoes and resets the record
-- The two login roles get no password here; give them one (psql's \password), or let them in
-- by peer authentication over the server's Unix socket.

\set ON_ERROR_STOP 1
BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_owner') THEN
        CREATE ROLE quinzetta_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_keeper') THEN
        CREATE ROLE quinzetta_keeper LOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quinzetta_admin') THEN
        CREATE ROLE quinzetta_admin LOGIN;
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS quinzetta AUTHORIZATION quinzetta_owner;
REVOKE ALL ON SCHEMA quinzetta FROM PUBLIC;
GRANT USAGE ON SCHEMA quinzetta TO quinzetta_keeper, quinzetta_admin;

SET ROLE quinzetta_owner;

-- The record: one row, the best score and its holder, or neither.
CREATE TABLE IF NOT EXISTS quinzetta.record (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    score integer CHECK (score BETWEEN 0 AND 32767),
    name text,
    CHECK ((score IS NULL) = (name IS NULL))
);
INSERT INTO quinzetta.record (only_row) VALUES (true) ON CONFLICT DO NOTHING;

-- Every save that reached the server, whatever became of it, and every undo and reset.
CREATE TABLE IF NOT EXISTS quinzetta.history (
    number bigserial PRIMARY KEY,
    at timestamptz NOT NULL DEFAULT now(),
    kind text NOT NULL CHECK (kind IN ('save', 'import', 'undo', 'reset')),
    outcome text NOT NULL CHECK (outcome IN ('saved', 'not better', 'too fast')),
    machine text,
    save_id text UNIQUE,   -- given by the machine's keeper: a save is applied once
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
REVOKE ALL ON quinzetta.record, quinzetta.history FROM PUBLIC;
REVOKE ALL ON SEQUENCE quinzetta.history_number_seq FROM PUBLIC;
GRANT SELECT ON quinzetta.record, quinzetta.history TO quinzetta_admin;

CREATE OR REPLACE FUNCTION quinzetta.current_record(OUT record_score integer, OUT record_name text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$ SELECT r.score, r.name FROM quinzetta.record r $$;

-- A save, once: the record is replaced only by a better score, and only by one that the
-- game's time allows (a right answer takes at least 400 ms, a game at most 305 s). A save
-- already applied (its save_id is in the history) is answered as it was, not applied again.
CREATE OR REPLACE FUNCTION quinzetta.save(p_save_id text, p_machine text, p_kind text,
                                          p_score integer, p_name text, p_player bigint,
                                          p_elapsed_ms bigint, OUT outcome text,
                                          OUT record_score integer, OUT record_name text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    old quinzetta.record%ROWTYPE;
    earlier text;
BEGIN
    IF p_save_id IS NULL OR length(p_save_id) NOT BETWEEN 1 AND 100
       OR p_kind IS NULL OR p_kind NOT IN ('save', 'import')
       OR p_score IS NULL OR p_score NOT BETWEEN 0 AND 32767
       OR p_name IS NULL OR octet_length(p_name) > 1024
       OR p_machine IS NULL OR length(p_machine) NOT BETWEEN 1 AND 255 THEN
        RAISE EXCEPTION 'not a save the game makes' USING ERRCODE = '22023';
    END IF;
    -- One save at a time: of two at the same instant, the second sees the first's record.
    SELECT * INTO old FROM quinzetta.record FOR UPDATE;
    SELECT h.outcome INTO earlier FROM quinzetta.history h WHERE h.save_id = p_save_id;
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
    IF earlier IS NULL THEN
        INSERT INTO quinzetta.history (kind, outcome, machine, save_id, player, elapsed_ms,
                                       score, name, before_score, before_name)
        VALUES (p_kind, outcome, p_machine, p_save_id, p_player, p_elapsed_ms, p_score, p_name,
                old.score, old.name);
    END IF;
    SELECT r.score, r.name INTO record_score, record_name FROM quinzetta.record r;
END
$$;

-- The administrator's undo: puts back the record that stood before the newest save, import
-- or reset not yet undone. Returns the history line it wrote, or nothing.
CREATE OR REPLACE FUNCTION quinzetta.undo(p_player bigint)
RETURNS SETOF quinzetta.history
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    now_record quinzetta.record%ROWTYPE;
    target quinzetta.history%ROWTYPE;
BEGIN
    SELECT * INTO now_record FROM quinzetta.record FOR UPDATE;
    SELECT * INTO target FROM quinzetta.history h
        WHERE h.kind IN ('save', 'import', 'reset') AND h.outcome = 'saved' AND NOT h.undone
        ORDER BY h.number DESC LIMIT 1;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    UPDATE quinzetta.record SET score = target.before_score, name = target.before_name;
    UPDATE quinzetta.history SET undone = true WHERE number = target.number;
    RETURN QUERY
        INSERT INTO quinzetta.history (kind, outcome, player, score, name, before_score,
                                       before_name, undid)
        VALUES ('undo', 'saved', p_player, target.before_score, target.before_name,
                now_record.score, now_record.name, target.number)
        RETURNING *;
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

REVOKE ALL ON FUNCTION quinzetta.current_record(), quinzetta.save(text, text, text, integer,
    text, bigint, bigint), quinzetta.undo(bigint), quinzetta.reset(bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION quinzetta.current_record() TO quinzetta_keeper, quinzetta_admin;
GRANT EXECUTE ON FUNCTION quinzetta.save(text, text, text, integer, text, bigint, bigint)
    TO quinzetta_keeper;
GRANT EXECUTE ON FUNCTION quinzetta.undo(bigint), quinzetta.reset(bigint) TO quinzetta_admin;

RESET ROLE;
COMMIT;
