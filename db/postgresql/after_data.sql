-- Run after rows were loaded with their own identity numbers: each identity column continues
-- after the highest number in its table, so the next insert does not collide.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT table_name, column_name FROM information_schema.columns
             WHERE table_schema = current_schema() AND is_identity = 'YES' LOOP
        EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), coalesce(max(%I), 0) + 1, false) FROM %I',
                       r.table_name, r.column_name, r.column_name, r.table_name);
    END LOOP;
END
$$;
