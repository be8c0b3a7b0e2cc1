-- The countries table some files carry: it then lists the countries itself,
-- numbered in their order.
CREATE TABLE countries(id INTEGER PRIMARY KEY, country TEXT);
BEGIN;
INSERT INTO countries VALUES(1, 'Brazil');
INSERT INTO countries VALUES(2, 'Canada');
INSERT INTO countries VALUES(3, 'Côte d''Ivoire');
INSERT INTO countries VALUES(4, 'Germany');
INSERT INTO countries VALUES(5, 'Italy');
INSERT INTO countries VALUES(6, 'Switzerland');
INSERT INTO countries VALUES(7, 'United Kingdom');
INSERT INTO countries VALUES(8, 'United States');
COMMIT;
