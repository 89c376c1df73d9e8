-- Objects a PostgreSQL database needs before the tables, so that the library's Transact-SQL
-- statements (translated by tollmere/database/sql_dialect) mean there what they mean on the
-- restaurant's server. scripts/postgresql_schema.py puts this file first; running it again
-- changes nothing.

-- "+" joins two texts, as on the restaurant's server (numbers keep the server's own +).
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_operator
                   WHERE oprname = '+' AND oprleft = 'text'::regtype AND oprright = 'text'::regtype) THEN
        CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = textcat);
    END IF;
END
$$;

-- datediff(unit, a, b): the unit boundaries ('ss', 'mi', 'hh', 'dd') crossed from a to b, for
-- the date texts the library stores.
CREATE OR REPLACE FUNCTION datediff(unit text, a text, b text) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT CAST(floor(extract(epoch FROM CAST(b AS timestamp)) / s)
                - floor(extract(epoch FROM CAST(a AS timestamp)) / s) AS bigint)
    FROM (SELECT CASE unit WHEN 'ss' THEN 1 WHEN 'mi' THEN 60 WHEN 'hh' THEN 3600 WHEN 'dd' THEN 86400 END AS s) u
$$;

-- One character of a LIKE pattern as a literal of a regular expression.
CREATE OR REPLACE FUNCTION tsql_like_char(c text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT CASE WHEN strpos('.^$*+?()[]{}|\-', c) > 0 THEN '\' || c ELSE c END
$$;

-- value LIKE pattern [ESCAPE esc] as the restaurant's server reads its patterns: % and _,
-- the classes [abc], [a-f] and [^x] (an unclosed "[" stands for itself), no escape character
-- unless one is given, letters compared without regard to case.
CREATE OR REPLACE FUNCTION tsql_like(value text, pattern text, esc text DEFAULT NULL) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    re text := '';
    n integer := length(pattern);
    i integer := 1;
    j integer;
    k integer;
    c text;
    body text;
    element text;
    m integer;
BEGIN
    IF value IS NULL OR pattern IS NULL THEN
        RETURN NULL;
    END IF;
    IF esc IS NOT NULL AND length(esc) <> 1 THEN
        RAISE EXCEPTION 'ESCAPE expression must be a single character';
    END IF;
    WHILE i <= n LOOP
        c := substr(pattern, i, 1);
        IF esc IS NOT NULL AND c = esc AND i < n THEN
            i := i + 1;
            re := re || tsql_like_char(substr(pattern, i, 1));
        ELSIF c = '%' THEN
            re := re || '.*';
        ELSIF c = '_' THEN
            re := re || '.';
        ELSIF c = '[' THEN
            j := i + 1;
            body := '';
            IF substr(pattern, j, 1) = '^' THEN
                body := '^';
                j := j + 1;
            END IF;
            -- the first character of a class may be "]" itself
            k := CASE WHEN j < n THEN position(']' IN substr(pattern, j + 1)) ELSE 0 END;
            IF k = 0 THEN
                re := re || '\[';
            ELSE
                element := substr(pattern, j, k);
                m := 1;
                WHILE m <= length(element) LOOP
                    IF m + 2 <= length(element) AND substr(element, m + 1, 1) = '-' THEN
                        body := body || tsql_like_char(substr(element, m, 1)) || '-'
                                     || tsql_like_char(substr(element, m + 2, 1));
                        m := m + 3;
                    ELSE
                        body := body || tsql_like_char(substr(element, m, 1));
                        m := m + 1;
                    END IF;
                END LOOP;
                re := re || '[' || body || ']';
                i := j + k;
            END IF;
        ELSE
            re := re || tsql_like_char(c);
        END IF;
        i := i + 1;
    END LOOP;
    RETURN value ~* ('^' || re || '$');
END
$$;

-- The server's catalogue of objects, as far as statements of the library look at it.
CREATE OR REPLACE VIEW sysobjects AS
SELECT CAST(c.relname AS text) AS name,
       CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END AS xtype,
       CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END AS type
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'p')
UNION ALL
SELECT CAST(t.tgname AS text), 'TR', 'TR' FROM pg_trigger t WHERE NOT t.tgisinternal;
