SELECT * FROM clientes;
